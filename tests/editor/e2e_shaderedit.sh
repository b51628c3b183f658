#!/usr/bin/env bash
# Shader edits in the editor end to end: the editor runs on a scratch copy of data/shaders;
# a file included two levels below the compositor is broken and then fixed, each time by an
# editor-style save (write a temporary file, rename it over the original).
EXE="$1"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
W=640
H=360

# The error box for this window height: 8 px from the left, 40 px above the bottom, two
# error lines and a title (see editor/erroroverlay.cpp); its left stripe is red.
STRIPE_X=9
STRIPE_Y=300
# A part of the picture clear of the sliders, the time display, the box and the timeline.
PICTURE=400x190+220+45

dir="$(mktemp -d)"
mkdir -p "$dir/data/sound"
cp -r "$REPO/data/shaders" "$dir/data/shaders"
shaders="$dir/data/shaders"

# A tint two includes below the compositor: filter.frag.glsl -> palette.glsl -> tint.glsl.
printf 'const vec3 tint = vec3(1.0);\n' >"$shaders/tint.glsl"
sed -i 's|^#define PALETTE_GLSL$|#define PALETTE_GLSL\n#include "tint.glsl"|' "$shaders/palette.glsl"
sed -i 's|fragColor = vec4(col + grain \* 0.018, 1.0);|fragColor = vec4((col + grain * 0.018) * tint, 1.0);|' \
  "$shaders/filter.frag.glsl"
grep -q '#include "tint.glsl"' "$shaders/palette.glsl" && grep -q '\* tint, 1.0' "$shaders/filter.frag.glsl" ||
  { echo "FAIL: the fixture could not put the tint into the shaders" >&2; exit 1; }

# save FILE TEXT: the way editors save safely, so the file is replaced in one rename.
save() {
  printf '%s' "$2" >"$1.tmp~"
  mv "$1.tmp~" "$1"
}

shot() {
  import -window "$(xdotool search --sync --name "^$TITLE\$" | head -n1)" "png:$dir/$1.png"
}

# mean R G B (0-255) of a region of a screenshot
region_mean() {
  convert "$dir/$1.png" -crop "$2" +repage -format "%[fx:mean.r*255] %[fx:mean.g*255] %[fx:mean.b*255]" info:
}

pixel() {
  convert "$dir/$1.png" -crop "1x1+$2+$3" +repage -format "%[fx:int(r*255)] %[fx:int(g*255)] %[fx:int(b*255)]" info:
}

# RMSE (0-1) of the picture region between two screenshots
picture_difference() {
  convert "$dir/$1.png" -crop "$PICTURE" +repage "$dir/a.png"
  convert "$dir/$2.png" -crop "$PICTURE" +repage "$dir/b.png"
  compare -metric RMSE "$dir/a.png" "$dir/b.png" null: 2>&1 | sed -E 's/.*\(([0-9.e-]+)\).*/\1/'
}

count_log() { log_messages "$dir" | grep -cF -- "$1"; }

# No soundtrack in the scratch directory: the timer is the clock.
(cd "$dir" && exec env SDL_AUDIODRIVER=dummy "$EXE" --size "${W}x${H}" --at 12 >"$dir/stdout.log" 2>"$dir/stderr.log") &
PID=$!
wait_for_log "$dir" "Ready at" 90 || { fail "the editor did not get ready"; cat "$dir/stderr.log" >&2; finish; }
# The first frames finish compiling the programs and are slow: wait until the paused
# picture stands still, so the timings below are those of a running editor.
shot good
settled=no
for ((i = 0; i < 40; i++)); do
  sleep 0.5
  shot next
  if awk -v d="$(picture_difference good next)" 'BEGIN { exit !(d < 0.002) }'; then settled=yes; break; fi
  mv "$dir/next.png" "$dir/good.png"
done
[ "$settled" = yes ] || fail "the paused picture never stood still"
read -r r g b <<<"$(region_mean good "$PICTURE")"
awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { exit !(r + g + b > 30) }' || fail "the picture before the edit is black ($r $g $b)"

# 1. Break the included file: within 1 s the log holds the mapped line.
save "$shaders/tint.glsl" $'const vec3 tint = undefinedThing;\n'
mapped="data/shaders/tint.glsl:1:"
found=no
for ((i = 0; i < 20; i++)); do
  if log_messages "$dir" | grep -qF -- "$mapped"; then found=yes; break; fi
  sleep 0.05
done
[ "$found" = yes ] || fail "no '$mapped' line in the log within 1 s"
echo "the mapped error line was in the log after about $((i * 50)) ms"
log_messages "$dir" | grep -F -- "$mapped" | grep -q "error: .*undefinedThing" || fail "the mapped line names no error"
sleep 1.5
shot broken
read -r r g b <<<"$(pixel broken $STRIPE_X $STRIPE_Y)"
[ "$r" -gt 150 ] && [ "$g" -lt 110 ] && [ "$b" -lt 110 ] || fail "no error box over the picture (stripe $r $g $b)"
diff="$(picture_difference good broken)"
awk -v d="$diff" 'BEGIN { exit !(d < 0.02) }' || fail "the picture changed after a failed build (RMSE $diff): not the last good one"
[ "$(count_log "Changed: ")" = 1 ] || fail "the save by rename was seen $(count_log "Changed: ") times, not once"
[ "$(count_log "failed, the last good build keeps running")" = 1 ] || fail "the failed rebuild was not logged once"

# 2. Fix it with a visible change: the box goes, the picture turns red.
save "$shaders/tint.glsl" $'const vec3 tint = vec3(1.0, 0.0, 0.0);\n'
for ((i = 0; i < 100; i++)); do
  [ "$(count_log "Rebuilt ")" -ge 2 ] && break
  sleep 0.1
done
sleep 2
shot fixed
[ "$(count_log "Changed: ")" = 2 ] || fail "the second save was seen $(($(count_log "Changed: ") - 1)) times, not once"
read -r r g b <<<"$(pixel fixed $STRIPE_X $STRIPE_Y)"
[ "$g" -lt 30 ] && [ "$b" -lt 30 ] || fail "the error box is still drawn after the fix (stripe $r $g $b)"
read -r r g b <<<"$(region_mean fixed "$PICTURE")"
awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { exit !(r > 10 && g < 3 && b < 3) }' ||
  fail "the fix is not visible: the picture is not red ($r $g $b)"

send_key Escape
wait_exit 20 || fail "the editor did not exit on Escape"
[ "${RC:-x}" = 0 ] || fail "exit code ${RC:-none}, expected 0"
[ "$failures" -eq 0 ] || { echo "--- editor log" >&2; log_messages "$dir" | tail -40 >&2; }
rm -rf "$dir"
finish
