#!/usr/bin/env bash
# Builds the enumerate program and counts the iterations of the bundled loop
# nest, for i in 0..N, for j in 0..i.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target enumerate >/dev/null
build/release/enumerate N < examples/triangle.in
