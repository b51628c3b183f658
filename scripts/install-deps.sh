#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
#
#   install-deps.sh           everything: building, playing, the tools and every test
#   install-deps.sh play      only what building and playing the show needs
#   install-deps.sh --list [play]
#                             prints that set, one package a line, and installs nothing
#
# Idempotent: packages already present are skipped, and apt is not touched at all
# when nothing is missing. Works as root or through sudo.
set -euo pipefail

# Building and playing: the engine's libraries (the soundtrack decoded by libsndfile and
# resampled by libsamplerate), the loader generator, a sans font for the slider labels,
# Mesa's GL driver and aubio (the editor's reading of the music).
play=(
  build-essential cmake pkg-config
  libglfw3-dev libmrpt-nanogui-dev python3-glad libglm-dev libsdl2-dev libasound2-dev libx11-dev
  libsndfile1-dev libsamplerate0-dev
  libfontconfig-dev fonts-dejavu-core libcli11-dev libgl1-mesa-dri libaubio-dev
)
# The tools (framerender, capture), the benchmarks and the tests; clang and its runtime
# libraries (libFuzzer, the sanitizers) for the fuzz targets.
rest=(
  libpng-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libgtest-dev libgmock-dev
  xvfb xauth mesa-utils xdotool imagemagick
  clang-14 libclang-rt-14-dev
)

usage() {
  echo "usage: install-deps.sh [--list] [play]" >&2
  exit 2
}

list=0
if [ "${1:-}" = "--list" ]; then
  list=1
  shift
fi
case "${1:-}" in
  "") packages=("${play[@]}" "${rest[@]}") ;;
  play) packages=("${play[@]}") ;;
  *) usage ;;
esac
[ $# -le 1 ] || usage

if [ "$list" = 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
source "$(dirname "$0")/lib/apt-install.sh"
apt_install install-deps "${packages[@]}"
