#!/usr/bin/env bash
# Installs the Debian packages the Windows build and its check under wine need, on top of
# scripts/install-deps.sh: the mingw-w64 cross toolchain (its -posix variant, with C++
# threads) and wine. Playing the show on Linux needs none of them.
# Idempotent: packages already present are skipped, and apt is not touched at all when
# nothing is missing. Works as root or through sudo.
set -euo pipefail

# Wine only recommends the X and GL libraries its display driver opens at run time; they
# are named here so that a window with an OpenGL context works without the recommends.
packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64
  libgl1 libgl1-mesa-dri libxrandr2 libxi6 libxcursor1 libxinerama1 libxrender1 libxxf86vm1
  libxcomposite1
)

source "$(dirname "$0")/lib/apt-install.sh"
apt_install install-windows-deps "${packages[@]}"
