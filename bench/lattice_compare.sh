#!/usr/bin/env bash
# Times ColumnHermite and SmithForm against FLINT (in lattice_bench) and
# PARI/GP (mathnf and matsnf timed inside gp on the same matrices) in one run
# and prints a Markdown table: microseconds per set of 16 matrices and the
# ratios Hedrona/peer. Sizes where no matrix's form fits in 64 bits are
# listed below the table.
#
# Environment: MIN_TIME   seconds of repetitions per benchmark (0.5)
#              BUILD_DIR  build directory (build/bench)
set -euo pipefail
cd "$(dirname "$0")/.."

min_time=${MIN_TIME:-0.5}
build=${BUILD_DIR:-build/bench}
command -v gp >/dev/null || { echo "gp not found: apt-get install pari-gp" >&2; exit 1; }

commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DHEDRONA_BENCH=ON -DHEDRONA_TESTS=OFF >/dev/null
cmake --build "$build" -j2 --target lattice_bench >/dev/null
bench=$build/bench/lattice_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$bench" --benchmark_min_time="$min_time" --benchmark_format=json >"$work/ours.json" 2>"$work/skipped.txt"
"$bench" --gp-script | gp -q -f >"$work/pari.txt"

python3 - "$work" "$commit" "$(nproc)" <<'EOF'
import json, sys, datetime
work, commit, cores = sys.argv[1:4]
times = {}
for b in json.load(open(f"{work}/ours.json"))["benchmarks"]:
    times[b["name"]] = (b["cpu_time"], b.get("matrices"), b.get("tried"))
for line in open(f"{work}/pari.txt"):
    name, ms = line.split()
    times[name] = (float(ms) * 1000.0, None, None)
print(f"Run of {datetime.datetime.utcnow():%Y-%m-%d %H:%M} UTC, commit {commit}, {cores} cores; "
      "CPU microseconds per set of 16 random n x n matrices (entries -100..100) whose form fits in 64 bits.\n")
print("| instance | fitted/tried | Hedrona us | FLINT us | PARI us | Hedrona/FLINT | Hedrona/PARI |")
print("|---|---:|---:|---:|---:|---:|---:|")
for name, (t, fitted, tried) in times.items():
    if "_" in name.split("/")[0]:
        continue
    form, size = name.split("/")
    flint = times.get(f"{form}_flint/{size}", (None,))[0]
    pari = times.get(f"{form}_pari/{size}", (None,))[0]
    f = lambda x: "n/a" if x is None else f"{x:.3g}"
    r = lambda x: "n/a" if x is None else f"{t / x:.3g}"
    print(f"| {name} | {int(fitted)}/{int(tried)} | {f(t)} | {f(flint)} | {f(pari)} | {r(flint)} | {r(pari)} |")
print()
for line in open(f"{work}/skipped.txt"):
    if "fits" in line:
        print(f"- {line.strip()}")
EOF
