#!/usr/bin/env bash
# Builds the domain test program and runs it on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
# Its own build directory, without the tests: nothing beyond a compiler and
# CMake is needed.
cmake -S . -B build/example -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEDRONA_TESTS=OFF >/dev/null
cmake --build build/example -j"$(nproc)" --target domain_test >/dev/null
build/example/domain_test < examples/hull_of_union.in
