#!/usr/bin/env bash
# Builds the library and runs the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target matrix_echo >/dev/null
build/release/matrix_echo < examples/square.mat
