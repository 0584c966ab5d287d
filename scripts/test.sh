#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice, in an
# optimised build and in an AddressSanitizer + UndefinedBehaviorSanitizer
# build, installs and consumes the library as an outside project would, and
# fuzzes the input of every program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEDRONA_TESTS=ON
cmake --build build/release -j"$jobs"
(cd build/release && ctest --output-on-failure -j"$jobs")

# Installed, static and shared, and consumed as an outside project would.
scripts/test-install.sh

# Each program's fuzz target, seeded with its golden inputs, in a clang
# sanitizer build: any crash, leak, sanitizer report or hang fails the run.
# The random seed is fixed so that runs try the same mutations and a failure
# can be replayed; they still drift apart where a unit's coverage depends on
# what earlier units left (buffered output, for one).
fuzz_seconds=${HEDRONA_FUZZ_SECONDS:-60}
fuzz_seed=${HEDRONA_FUZZ_SEED:-1}
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHEDRONA_SANITIZE=ON -DHEDRONA_FUZZ=ON -DHEDRONA_TESTS=OFF
corpus=$(mktemp -d)
fuzz_log=$(mktemp)
trap 'rm -rf "$corpus" "$fuzz_log"' EXIT
for target in tests/fuzz/*_fuzzer.cpp; do
  program=$(basename "$target" _fuzzer.cpp)
  cmake --build build/fuzz -j"$jobs" --target "${program}_fuzzer"
  rm -rf "${corpus:?}"/*
  cp tests/programs/"$program"/*.in "$corpus"/
  echo "fuzzing $program for $fuzz_seconds s"
  status=0
  (cd build/fuzz && ./"${program}_fuzzer" "$corpus" -seed="$fuzz_seed" -max_total_time="$fuzz_seconds" -timeout=10 \
    -rss_limit_mb=2048 -max_len=2048 -close_fd_mask=2 -print_final_stats=1 >"$fuzz_log" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    # The report and the failing input in Base64, enough to replay it where
    # the artifact file is out of reach.
    grep -E -m 1 -A 40 '^==[0-9]+==|ALARM' "$fuzz_log" || tail -n 60 "$fuzz_log"
    grep -E '^Base64:' "$fuzz_log" || true
    echo "fuzzing $program failed with status $status" >&2
    exit "$status"
  fi
  tail -n 12 "$fuzz_log"
done

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DHEDRONA_SANITIZE=ON -DHEDRONA_TESTS=ON
cmake --build build/asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd build/asan && ctest --output-on-failure -j"$jobs")
