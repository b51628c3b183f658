#!/usr/bin/env bash
# Installs what is missing, builds what playing needs (the executable and the soundtrack,
# not the tests, tools and benchmarks), and plays the show from the repository root, so the
# data/shaders edited here are what F5 reloads.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh play
ENGINE_PLAY_ONLY=ON bash scripts/build.sh brimo52 soundtrack
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display (DISPLAY is not set). Run this from a desktop session," >&2
  echo "      or under a virtual one: xvfb-run -a -s '-screen 0 1280x720x24' bash scripts/play.sh" >&2
  exit 1
fi
exec ./build/brimo52
