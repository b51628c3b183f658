#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the GL-free suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the whole suite on llvmpipe.
# Starts a virtual X server when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs="$(nproc)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs" --target unit_tests
bash scripts/build.sh

(cd build-sanitize && ctest -L unit --output-on-failure -j"$jobs")

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" \
    bash -c 'cd build && ctest --output-on-failure -j2'
fi
cd build && ctest --output-on-failure -j2
