#!/usr/bin/env bash
# Builds the enumerate program and counts the iterations of the bundled loop
# nest, for i in 0..N, for j in 0..i.
set -euo pipefail
cd "$(dirname "$0")/.."
# Its own build directory, without the tests: nothing beyond a compiler and
# CMake is needed.
cmake -S . -B build/example -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEDRONA_TESTS=OFF >/dev/null
cmake --build build/example -j"$(nproc)" --target enumerate >/dev/null
build/example/enumerate N < examples/triangle.in
