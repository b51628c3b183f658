#!/usr/bin/env bash
# Renders a dozen frames across the show with framerender and assembles them into one
# labelled contact sheet (ImageMagick montage): 4 x 3 tiles of 320 x 180.
#
#   tools/framerender/contact-sheet.sh FRAMERENDER OUTPUT.png [TIME...]
#
# FRAMERENDER is the built tool (e.g. build/tools/framerender/framerender). Frames are
# rendered at 1280 x 720 and scaled down, so the points and lines look as they do on
# screen. Run it from the repository root; without a display it starts a virtual one.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 FRAMERENDER OUTPUT.png [TIME...]" >&2
  exit 2
fi
framerender=$(realpath "$1")
output=$2
shift 2
# One frame in each stretch of the score by default.
times=("$@")
if [ ${#times[@]} -eq 0 ]; then
  times=(1.5 7.5 10.5 13.5 18 22.5 26.5 33 41 50 64 73.5)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render=("$framerender" --size 1280x720 --out "$work" "${times[@]}")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x720x24" "${render[@]}" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
else
  "${render[@]}" >/dev/null 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
fi

tiles=()
for t in "${times[@]}"; do
  tiles+=(-label "$(printf 't = %g s' "$t")" "$work/$(printf 'frame_%07.3f.png' "$t")")
done
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
fontargs=()
[ -f "$font" ] && fontargs=(-font "$font")
montage -background black -fill white "${fontargs[@]}" -pointsize 14 "${tiles[@]}" \
  -tile 4x -geometry 320x180+4+4 -depth 8 "$output"
echo "$output"
