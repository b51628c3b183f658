#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the GL-free suites under
# AddressSanitizer and UndefinedBehaviorSanitizer, then the Release build: its GL-free
# suites, and its GL suites on llvmpipe, then the fuzz targets: every committed input once
# and a short run of each (scripts/fuzz.sh). Then, as a separate check that the Linux tests do
# not depend on, the Windows cross build and its smoke run under wine. Ends with a summary,
# one line per part; fails when any part failed.
# Starts a virtual X server when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs="$(nproc)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DENGINE_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs" --target unit_tests
bash scripts/build.sh

failed=()
(cd build-sanitize && ctest -L unit --output-on-failure -j"$jobs") || failed+=("sanitizer unit suites")
(cd build && ctest -L unit --output-on-failure -j"$jobs") || failed+=("unit suites")

# The GL suites run one at a time: llvmpipe already uses every core for each frame, and
# the end-to-end scripts find windows by title and type into them.
gl_tests='cd build && ctest --output-on-failure -L gl'
# An X server resets whenever its last client disconnects and drops connections that
# arrive meanwhile. Every test process (and xdotool, and xclose) is that last client when
# it ends, and the next one may connect while the server resets: -noreset keeps it up.
# (Within one process the program itself keeps a connection open; see
# holdDisplayConnection.)
on_display() {
  if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x720x24 -noreset" "$@"
  else
    "$@"
  fi
}
on_display bash -c "$gl_tests" || failed+=("GL suites")

# The fuzz targets in a tree of their own: the regression run over the committed inputs,
# then 10 s of fuzzing per target, which finds what a recent change broke in the readers
# of outside input without a long run (for that: scripts/fuzz.sh 600).
bash scripts/fuzz.sh 10 || failed+=("fuzz targets")

if [ ${#failed[@]} -eq 0 ]; then
  linux="PASSED"
else
  linux="FAILED: $(IFS=,; echo "${failed[*]}" | sed 's/,/, /g')"
fi

# The Windows check: SKIPPED when Debian's source archive, which the Windows libraries are
# built from, does not answer.
windows_check() {
  local log=build/windows-check.log rc=0 start
  if ! bash scripts/install-windows-deps.sh; then
    windows="FAILED: the cross toolchain and wine could not be installed"
    return
  fi
  start=$(date +%s)
  bash scripts/build-windows.sh 2>&1 | tee "$log" || rc=$?
  local built=$(( $(date +%s) - start ))
  if [ "$rc" -eq 3 ]; then
    windows="SKIPPED: $(grep -m1 'did not answer\|did not serve' "$log" | sed 's/^windows-sources: //' || true)"
    return
  elif [ "$rc" -ne 0 ]; then
    windows="FAILED: the Windows build failed (see above)"
    return
  fi
  start=$(date +%s)
  rc=0
  on_display bash tests/main/windows_smoke.sh build-windows/stage/brimo52-windows build-windows/windows_check.exe || rc=$?
  local ran=$(( $(date +%s) - start ))
  if [ "$rc" -eq 0 ]; then
    windows="PASSED (build ${built} s, smoke run under wine ${ran} s)"
  else
    windows="FAILED: the smoke run under wine (see above)"
  fi
}
windows_check

echo
echo "Summary"
echo "  Linux tests:   $linux"
echo "  Windows check: $windows"
[[ "$linux" == PASSED && "$windows" != FAILED* ]]
