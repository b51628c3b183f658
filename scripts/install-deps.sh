#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Idempotent: packages already present are skipped, and apt is not touched at all
# when nothing is missing. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libglfw3-dev libmrpt-nanogui-dev python3-glad libglm-dev libsdl2-dev libasound2-dev libx11-dev
  libfontconfig-dev fonts-dejavu-core libpng-dev libcli11-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libgtest-dev libgmock-dev
  xvfb xauth libgl1-mesa-dri mesa-utils xdotool imagemagick
)

source "$(dirname "$0")/lib/apt-install.sh"
apt_install install-deps "${packages[@]}"
