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
# the end-to-end scripts find windows by title and type into them.
gl_tests='cd build && ctest --output-on-failure -L gl'
# An X server resets whenever its last client disconnects and drops connections that
# arrive meanwhile. Every test process (and xdotool, and xclose) is that last client when
# it ends, and the next one may connect while the server resets: -noreset keeps it up.
# (Within one process the program itself keeps a connection open; see
# holdDisplayConnection.)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x720x24 -noreset" bash -c "$gl_tests"
fi
bash -c "$gl_tests"
