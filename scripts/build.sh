#!/usr/bin/env bash
# Configures and builds the Release tree in build/: with no arguments everything (the
# executable, tools, benchmarks and tests), otherwise only the named targets. With
# ENGINE_PLAY_ONLY=ON in the environment the tree is configured for playing only (the
# engine, the executables and the soundtrack), which needs only `install-deps.sh play`.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DENGINE_PLAY_ONLY="${ENGINE_PLAY_ONLY:-OFF}" >/dev/null
if [ $# -eq 0 ]; then
  cmake --build build -j"$(nproc)"
else
  cmake --build build -j"$(nproc)" --target "$@"
fi
