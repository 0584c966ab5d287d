#!/usr/bin/env bash
# Installs what the tests need, then builds and runs every test twice, in an
# optimised build and in an AddressSanitizer + UndefinedBehaviorSanitizer
# build, and fuzzes the domain test program's input for about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j"$jobs"
(cd build/release && ctest --output-on-failure -j"$jobs")

# The fuzz target, seeded with the golden inputs, in a clang sanitizer build:
# any crash, leak, sanitizer report or hang fails the run.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHEDRONA_SANITIZE=ON -DHEDRONA_FUZZ=ON -DHEDRONA_TESTS=OFF
cmake --build build/fuzz -j"$jobs" --target domain_test_fuzzer
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp tests/programs/domain_test/*.in "$corpus"/
(cd build/fuzz && ./domain_test_fuzzer "$corpus" -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \
  -max_len=2048 -close_fd_mask=2 -print_final_stats=1 2>&1 | tail -n 12)

cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DHEDRONA_SANITIZE=ON
cmake --build build/asan -j"$jobs"
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
(cd build/asan && ctest --output-on-failure -j"$jobs")
