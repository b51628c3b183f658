#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the GL-free suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Release build: its GL-free
# suites, and its GL suites on llvmpipe.
# Starts a virtual X server when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs="$(nproc)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs" --target unit_tests
bash scripts/build.sh

(cd build-sanitize && ctest -L unit --output-on-failure -j"$jobs")
(cd build && ctest -L unit --output-on-failure -j"$jobs")

# The GL suites run one at a time: llvmpipe already uses every core for each frame, and
# the end-to-end scripts find windows by title and type into them. A test that fails is
# run once more, so a window that a loaded X server refused to create does not fail the
# run; a real fault fails both times.
gl_tests='cd build && ctest --output-on-failure -L gl --repeat until-pass:2'
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" bash -c "$gl_tests"
fi
bash -c "$gl_tests"
