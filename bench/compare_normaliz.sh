#!/usr/bin/env bash
# Enumeration of the one-parameter instances of enumerate_bench (dilations n.P
# of simplices, cubes and cross-polytopes) by Hedrona and by Normaliz, which
# computes the Ehrhart quasi-polynomial of P as the Hilbert quasi-polynomial
# of the cone over P graded by the last coordinate. Checks that both give the
# same number of points for n = 0 .. 20 (stops at the first difference) and
# prints one Markdown table of times and ratios.
#
#   bench/compare_normaliz.sh [REGEX]    REGEX (extended) selects instances
#
# Environment: MIN_TIME   seconds of repetitions per Hedrona instance (0.5)
#              RUNS       Normaliz runs per instance, the best is kept (3)
#              BUILD_DIR  build directory (build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."

pattern=${1:-.}
min_time=${MIN_TIME:-0.5}
runs=${RUNS:-3}
build=${BUILD_DIR:-build/bench}

missing=()
for pkg in cmake g++ libbenchmark-dev normaliz; do
  dpkg -s "$pkg" >/dev/null 2>&1 || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "installing ${missing[*]}" >&2
  apt-get install -y "${missing[@]}" >&2 || { apt-get update >&2 && apt-get install -y "${missing[@]}" >&2; }
fi

commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
[[ -z $(git status --porcelain -- include source 2>/dev/null) ]] || commit+=" with uncommitted changes to include/ or source/"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHEDRONA_BENCH=ON -DHEDRONA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target enumerate_bench >/dev/null
bench=$build/bench/enumerate_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --list >"$work/list"
"$bench" --values >"$work/values"

# Normaliz's input for the instance: the cone over P, rows (a_x, a_n) of
# a.x + a_n.n >= 0 (the constants of these instances are 0), graded by n.
normaliz_input() {
  awk -v name="$1" '
    $1 == name { d = $2; k = $3; take = k; print "amb_space", d + 1; print "inequalities", k; next }
    take > 0 { if ($NF != 0) { print "nonzero constant" > "/dev/stderr"; exit 1 }
               line = ""; for (i = 2; i <= d + 2; i++) line = line " " $i; print line; take--
               if (take == 0) { print "grading"; print "unit_vector", d + 1; print "HilbertSeries"; print "HilbertQuasiPolynomial" } }
  ' "$work/list"
}

# The values at n = 0 .. 20 of the (quasi-)polynomial in a Normaliz output.
normaliz_values() {
  awk '
    /^Hilbert polynomial:/ { period = 1; getline; n = split($0, c, " "); for (i = 1; i <= n; i++) q[0, i - 1] = c[i]; deg = n; next }
    /^Hilbert quasi-polynomial of period/ { period = $NF; sub(":", "", period)
      for (r = 0; r < period; r++) { getline; n = split($0, c, " "); for (i = 2; i <= n; i++) q[r, i - 2] = c[i]; deg = n - 1 }
      next }
    /^with common denominator/ && period { den = $NF }
    END {
      for (k = 0; k <= 20; k++) {
        r = k % period; s = 0; p = 1
        for (i = 0; i < deg; i++) { s += q[r, i] * p; p *= k }
        printf " %d", s / den
      }
      printf "\n"
    }' "$1"
}

printf 'Enumeration of one-parameter dilations, commit %s, %s.\n\n' "$commit" "$(date -u +%Y-%m-%d)"
printf '| instance | Hedrona ms | Normaliz ms (computation) | Normaliz ms (process) | ratio H/N computation | ratio H/N process |\n'
printf '|---|---:|---:|---:|---:|---:|\n'
logsum=0
count=0
while read -r name _ _; do
  [[ $name =~ ^[a-z] && $name =~ $pattern ]] || continue  # instance lines, not rows
  normaliz_input "$name" >"$work/p.in"
  best_wall=""
  best_internal=""
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s.%N)
    OMP_NUM_THREADS=1 normaliz -c -x=1 "$work/p.in" >"$work/log" 2>&1
    end=$(date +%s.%N)
    wall=$(echo "($end - $start) * 1000" | bc -l)
    internal=$(sed -n 's/^Normaliz elapsed wall clock time: \([0-9.e-]*\) sec$/\1/p' "$work/log" | tail -1)
    internal=$(echo "$internal * 1000" | bc -l)
    if [[ -z $best_wall ]] || (($(echo "$wall < $best_wall" | bc -l))); then best_wall=$wall; fi
    if [[ -z $best_internal ]] || (($(echo "$internal < $best_internal" | bc -l))); then best_internal=$internal; fi
  done
  theirs=$(normaliz_values "$work/p.out")
  ours=$(awk -v name="$name" '$1 == name { $1 = ""; print }' "$work/values")
  if [[ $(echo $theirs) != $(echo $ours) ]]; then
    echo "MISMATCH on $name:" >&2
    echo "  Hedrona: $ours" >&2
    echo "  Normaliz: $theirs" >&2
    exit 1
  fi
  ms=$("$bench" --benchmark_filter="^BM_Enumerate/$name\$" --benchmark_min_time="$min_time" --benchmark_format=csv 2>/dev/null |
    awk -F, '/^"BM_Enumerate/ { unit = $5; gsub(/"/, "", unit); t = $4; print (unit == "ms" ? t : unit == "us" ? t / 1000 : unit == "ns" ? t / 1e6 : t * 1000) }')
  r_int=$(echo "$ms / $best_internal" | bc -l)
  r_wall=$(echo "$ms / $best_wall" | bc -l)
  logsum=$(echo "$logsum + l($r_int)" | bc -l)
  count=$((count + 1))
  printf '| %s | %.3f | %.3f | %.3f | %.2f | %.2f |\n' "$name" "$ms" "$best_internal" "$best_wall" "$r_int" "$r_wall"
done <"$work/list"
((count > 0)) && printf '\nGeometric mean of the ratios to Normaliz'"'"'s computation time: %.2f (values at n = 0 .. 20 agree on all %d instances).\n' \
  "$(echo "e($logsum / $count)" | bc -l)" "$count"
