#!/usr/bin/env bash
# Builds the domain test program and runs it on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j"$(nproc)" --target domain_test >/dev/null
build/release/domain_test < examples/hull_of_union.in
