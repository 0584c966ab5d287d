#!/usr/bin/env bash
# Runs every benchmark instance through Hedrona (kernel_bench), PPL and cddlib
# (peer_bench) in the same run, one instance per process so that each peak
# resident set belongs to one instance. Stops at the first instance whose
# result sizes differ between Hedrona and a peer (a correctness finding);
# otherwise prints one Markdown table with CPU times, ratios Hedrona/peer,
# peak memory and the geometric means of the ratios.
#
#   bench/compare.sh [REGEX]    REGEX (extended) selects instances by full name
#   bench/compare.sh --whole-process [REGEX]
#                               whole domain_test processes (reading, computing,
#                               printing) on the hull-of-members inputs against
#                               ppl_hull and cdd_hull, PPL's and cddlib's one-shot
#                               hull of all points, the median of RUNS runs each,
#                               run in turn
#
# Environment: MIN_TIME      seconds of repetitions per instance and program (0.5)
#              TIMEOUT       seconds after which one run is abandoned (60)
#              BUILD_DIR     build directory (build/bench)
#              RUNS          runs per program and input in the whole-process mode (5)
set -euo pipefail
cd "$(dirname "$0")/.."

whole=0
if [[ ${1:-} == --whole-process ]]; then
  whole=1
  shift
fi

pattern=${1:-.}
min_time=${MIN_TIME:-0.5}
limit=${TIMEOUT:-60}
build=${BUILD_DIR:-build/bench}

missing=()
for pkg in cmake g++ libbenchmark-dev libppl-dev libcdd-dev libgmp-dev time; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "installing ${missing[*]}" >&2
  apt-get install -y "${missing[@]}" >&2 || { apt-get update >&2 && apt-get install -y "${missing[@]}" >&2; }
fi

# The sources measured are those of the build, made now.
commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
[[ -z $(git status --porcelain -- include source 2>/dev/null) ]] || commit+=" with uncommitted changes to include/ or source/"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHEDRONA_BENCH=ON -DHEDRONA_TESTS=OFF >/dev/null
if ((whole)); then
  cmake --build "$build" -j2 --target domain_test hull_input ppl_hull cdd_hull >/dev/null
  echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) x $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
    "commit $commit; CPU time (user + system) of the whole process, median of ${RUNS:-5} runs, the programs run" \
    "in turn; peak resident set of the process."
  echo
  exec python3 bench/whole_process.py "$(find "$build" -name domain_test -type f -perm -u+x | head -1)" \
    "$build/bench/ppl_hull" "$build/bench/hull_input" --cdd "$build/bench/cdd_hull" --runs "${RUNS:-5}" \
    --pattern "$pattern"
fi
cmake --build "$build" -j2 --target kernel_bench peer_bench >/dev/null
kernel_bench=$build/bench/kernel_bench
peer_bench=$build/bench/peer_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# kernel_bench's CSV line for one benchmark, turned into the key=value form
# that peer_bench prints.
hedrona_run() {
  local name=$1 status=0
  timeout "$limit" "$kernel_bench" --benchmark_filter="^$name\$" --benchmark_min_time="$min_time" \
    --benchmark_format=csv >"$work/csv" 2>"$work/err" || status=$?
  if ((status == 124)); then echo "timeout=1"; return; fi
  if ((status != 0)); then echo "failed=exit_$status"; return; fi
  local rss
  rss=$(sed -n 's/^peak_rss_kb=//p' "$work/err")
  awk -F, -v rss="$rss" '
    /^name,/ { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); col[$i] = i }; next }
    col["name"] && NF > 1 {
      if ($col["error_occurred"] == "true") { msg = $col["error_message"]; gsub(/"/, "", msg); print "failed=" msg; exit }
      unit = $col["time_unit"]; scale = unit == "ns" ? 1e-9 : unit == "us" ? 1e-6 : unit == "ms" ? 1e-3 : 1
      printf "seconds=%.6e reps=%d pieces=%d generators=%d lines=%d facets=%d equations=%d rss_kb=%d\n",
        $col["cpu_time"] * scale, $col["iterations"], $col["pieces"], $col["generators"], $col["lines"],
        $col["facets"], $col["equations"], rss
      exit
    }' "$work/csv"
}

peer_run() {
  local peer=$1 name=$2 status=0 out
  out=$(timeout "$limit" "$peer_bench" --peer "$peer" --instance "$name" --min-time "$min_time" --max-reps 200) ||
    status=$?
  if ((status == 124)); then echo "timeout=1"; return; fi
  if ((status != 0)); then echo "failed=exit_$status"; return; fi
  echo "$out"
}

# value KEY LINE: the value of KEY in a key=value line, or "-".
value() { sed -n "s/.*\\b$1=\\([^ ]*\\).*/\\1/p" <<<"$2" | grep . || echo -; }

counts() {
  local line=$2 text="$1:" key
  for key in pieces generators lines facets equations; do
    local v
    v=$(value "$key" "$line")
    [[ $v == - || $v == -1 ]] || text+=" $key=$v"
  done
  echo "$text"
}

# Stops when a peer that computed a count disagrees with Hedrona on it.
check() {
  local name=$1 hed=$2 peer_label=$3 peer=$4 key
  [[ $(value unsupported "$peer") == - && $(value timeout "$peer") == - && $(value failed "$peer") == - ]] || return 0
  for key in pieces generators lines facets equations; do
    local p h
    p=$(value "$key" "$peer")
    h=$(value "$key" "$hed")
    if [[ $p != - && $p != -1 && $p != "$h" ]]; then
      echo "COUNT DISAGREEMENT on $name ($key):" >&2
      counts "  Hedrona" "$hed" >&2
      counts "  $peer_label" "$peer" >&2
      exit 1
    fi
  done
}

time_of() {
  if [[ $(value unsupported "$1") != - ]]; then echo n/a
  elif [[ $(value timeout "$1") != - ]]; then echo ">${limit}s"
  elif [[ $(value failed "$1") != - ]]; then echo failed
  else value seconds "$1"; fi
}

# The peak memory of a run that did the operation.
rss_of() {
  if [[ $(value seconds "$1") == - ]]; then echo -; else value rss_kb "$1"; fi
}

mapfile -t instances < <("$peer_bench" --list | grep -E -- "$pattern")
idle_hed=$("$kernel_bench" --benchmark_filter='^$' 2>&1 >/dev/null | sed -n 's/^peak_rss_kb=//p')
idle_ppl=$(value rss_kb "$("$peer_bench" --peer ppl --idle)")
idle_cdd=$(value rss_kb "$("$peer_bench" --peer cdd --idle)")

: >"$work/rows"
for name in "${instances[@]}"; do
  echo "running $name" >&2
  hed=$(hedrona_run "$name")
  ppl=$(peer_run ppl "$name")
  cdd=$(peer_run cdd "$name")
  if [[ $(value seconds "$hed") == - ]]; then
    echo "HEDRONA FAILED on $name: $hed" >&2
    counts "  PPL" "$ppl" >&2
    exit 1
  fi
  check "$name" "$hed" PPL "$ppl"
  check "$name" "$hed" cddlib "$cdd"
  echo "$name $(time_of "$hed") $(time_of "$ppl") $(time_of "$cdd") $(rss_of "$hed") $(rss_of "$ppl")" \
    "$(rss_of "$cdd") $(value generators "$hed") $(value facets "$hed") $(value pieces "$hed")" >>"$work/rows"
done

echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC') on $(nproc) x $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
  "commit $commit; CPU time per operation, at least ${min_time} s of repetitions per instance and program" \
  "(at most 200 for the peers); peak resident set of the process running the instance."
echo

awk -v idle_hed="$idle_hed" -v idle_ppl="$idle_ppl" -v idle_cdd="$idle_cdd" '
  function ms(s) { return s ~ /^[0-9.e+-]+$/ ? sprintf("%.3g", s * 1000) : s }
  function mib(k) { return k ~ /^[0-9]+$/ ? sprintf("%.1f", k / 1024) : "-" }
  function num(s) { return s ~ /^[0-9.e+-]+$/ }
  function ratio(h, p) { return num(h) && num(p) && p > 0 ? sprintf("%.3g", h / p) : "-" }
  function conversion(name) { return name ~ /^to_(generators|constraints)\// }
  BEGIN {
    print "| instance | generators | facets | Hedrona ms | PPL ms | cddlib ms | Hedrona/PPL | Hedrona/cddlib | Hedrona MiB | PPL MiB | cddlib MiB |"
    print "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
  }
  {
    name = $1; h = $2; p = $3; c = $4
    shown = $10 > 1 ? $8 " (" $10 " pieces)" : $8
    printf "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", name, shown, $9, ms(h), ms(p), ms(c),
      ratio(h, p), ratio(h, c), mib($5), mib($6), mib($7)
    if (num(h) && num(p)) {
      lp["all"] += log(h / p); np["all"]++
      if (conversion(name)) { lp["conv"] += log(h / p); np["conv"]++ }
      if (h > p) slower = slower " " name
    }
    if (num(h) && num(c)) {
      lc["all"] += log(h / c); nc["all"]++
      if (conversion(name)) { lc["conv"] += log(h / c); nc["conv"]++ }
    }
    if (num($5) && num($6) && $5 + 0 > $6 + 0) bigger = bigger " " name
  }
  function gm(sum, n) { return n ? sprintf("%.3g (%d instances)", exp(sum / n), n) : "-" }
  END {
    print ""
    print "Geometric mean of Hedrona/PPL: conversions " gm(lp["conv"], np["conv"]) ", all " gm(lp["all"], np["all"])
    print "Geometric mean of Hedrona/cddlib: conversions " gm(lc["conv"], nc["conv"]) ", all " gm(lc["all"], nc["all"])
    print "Slower than PPL:" (slower == "" ? " none" : slower)
    print "Peak memory above PPL:" (bigger == "" ? " none" : bigger)
    printf "Peak memory of each program doing nothing: Hedrona %s MiB, PPL %s MiB, cddlib %s MiB\n",
      mib(idle_hed), mib(idle_ppl), mib(idle_cdd)
  }' "$work/rows"
