#!/usr/bin/env bash
# Builds what the installed folder holds and packs it as brimo52-linux-x86_64.tar.gz: the
# executables with data/ beside them, and a README naming the Debian packages they need at
# run time as one apt-get line.
#
#   bash scripts/package.sh [OUTDIR]    (default OUTDIR: build/)
#
# BUILD_DIR (default build/) is the configured Release tree it builds in and installs from.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$repo/build}"
outdir="$(mkdir -p "${1:-$build}" && cd "${1:-$build}" && pwd)"
name=brimo52-linux-x86_64

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
targets=(brimo52 soundtrack)
# The editor where the tree has it. The list is read whole: a reader that stops early would
# break the pipe under the build tool.
target_list="$(cmake --build "$build" --target help)"
if grep -qx '\.\.\. brimo52-edit' <<<"$target_list"; then
  targets+=(brimo52-edit)
fi
echo "package: building ${targets[*]}"
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage/$name" >/dev/null

# The run-time packages: those that ship the libraries the executables link directly,
# found through the dynamic loader's cache and dpkg, plus what the libraries load without
# linking it: the GL driver that GLFW opens. (The font for their text ships in data/.)
packages=(libgl1 libgl1-mesa-dri)
for exe in "$stage/$name"/*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  for lib in $(objdump -p "$exe" | awk '/NEEDED/ {print $2}'); do
    # awk reads the whole cache: leaving early would break ldconfig's pipe.
    path="$(ldconfig -p | awk -v lib="$lib" '$1 == lib && /x86-64/ && !found {print $NF; found = 1}')"
    [ -n "$path" ] || { echo "package: $lib (needed by $(basename "$exe")) is not installed" >&2; exit 1; }
    owner="$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null || true)"
    [ -n "$owner" ] || { echo "package: no Debian package owns $path" >&2; exit 1; }
    packages+=("${owner%%:*}")
  done
done
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | sort -u)

programs="  ./brimo52         plays the show fullscreen, with its soundtrack, and ends by itself"
if [ -x "$stage/$name/brimo52-edit" ]; then
  programs+=$'\n'"  ./brimo52-edit    the editor the show is made with"
fi
cat >"$stage/$name/README" <<TEXT
Brimo52 - Korvel12, for Linux x86-64 (built on Debian 12)

$programs

They read data/ beside them, so they run from any directory. Keys: Space pauses and
resumes, F6 restarts the show, F5 rebuilds the shaders from data/shaders, Escape quits.

Packages they need at run time, on Debian 12:

  sudo apt-get install ${packages[*]}
TEXT

tar -C "$stage" -czf "$outdir/$name.tar.gz" "$name"
echo "package: $outdir/$name.tar.gz"
