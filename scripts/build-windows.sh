#!/usr/bin/env bash
# Cross-builds the Windows executables with Debian's mingw-w64 toolchain into
# build-windows/: brimo52.exe (and brimo52-edit.exe where the tree has the editor),
# statically linked, and build-windows/brimo52-windows.zip with data/ beside them.
#
# GLFW, NanoVG and the sound libraries (libsndfile with its codecs, libsamplerate, aubio)
# are compiled from Debian's source packages, fetched into build-windows/sources
# (scripts/windows-sources.sh); the libraries only as far as the executables and the
# checks link them. Also builds windows_check.exe and windows_sound_check.exe, the checks
# tests/main/windows_smoke.sh runs under wine. The soundtrack is rendered, and the
# score compiler that turns data/score.txt into C++ and the levels compiler that turns the
# song's instrument levels into C++ are built, by the Linux build (build/, targets
# soundtrack, scorec and levelc). Needs scripts/install-deps.sh and
# scripts/install-windows-deps.sh.
#
# Exit status: 0 built, 3 Debian's source archive did not answer (nothing was built),
# 1 any other failure.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-windows
jobs="$(nproc)"
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-gcc-posix; do
  command -v "$tool" >/dev/null || { echo "build-windows: $tool is missing; run scripts/install-windows-deps.sh" >&2; exit 1; }
done

rc=0
bash scripts/windows-sources.sh "$out/sources" || rc=$?
if [ "$rc" -ne 0 ]; then
  echo "build-windows: stopped: the sources of the Windows libraries are not available" >&2
  exit "$rc"
fi

echo "build-windows: rendering the soundtrack and building the score and levels compilers with the Linux build"
bash scripts/build.sh soundtrack scorec levelc >/dev/null

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
echo "build-windows: cross-building the executables, the checks and their libraries in $out"
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DWINDOWS_SOURCES_DIR="$PWD/$out/sources/src" \
  -DENGINE_SCORE_COMPILER="$PWD/build/scorec" \
  -DENGINE_LEVELS_COMPILER="$PWD/build/tools/levelc/levelc" >/dev/null
cmake --build "$out" -j"$jobs"

stage="$out/stage"
rm -rf "$stage"
cmake --install "$out" --prefix "$stage/brimo52-windows" >/dev/null
rm -f "$out/brimo52-windows.zip"
(cd "$stage" && cmake -E tar cf ../brimo52-windows.zip --format=zip brimo52-windows)
echo "build-windows: $(ls "$stage"/brimo52-windows/*.exe | xargs -n1 basename | paste -sd' ') in $out/stage/brimo52-windows, packed as $out/brimo52-windows.zip"
