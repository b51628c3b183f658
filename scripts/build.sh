#!/usr/bin/env bash
# Configures and builds the Release tree in build/: with no arguments everything (the
# executable, tools, benchmarks and tests), otherwise only the named targets.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ $# -eq 0 ]; then
  cmake --build build -j"$(nproc)"
else
  cmake --build build -j"$(nproc)" --target "$@"
fi
