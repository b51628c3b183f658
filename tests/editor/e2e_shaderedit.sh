#!/usr/bin/env bash
# Shader edits in the editor end to end: the editor runs on a scratch copy of data/shaders;
# a file included two levels below the compositor is broken and then fixed, each time by an
# editor-style save (write a temporary file, rename it over the original); then files are
# taken away and put back.
EXE="$1"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
W=640
H=360

# The error box for this window height: 8 px from the left, 40 px above the bottom, two
# error lines and a title (see editor/overlay/erroroverlay.cpp); its left stripe is red.
STRIPE_X=9
STRIPE_Y=300
# A part of the picture clear of the sliders, the time display, the box and the timeline.
PICTURE=400x190+220+45

dir="$(mktemp -d)"
mkdir -p "$dir/data/sound"
cp -r "$REPO/data/shaders" "$dir/data/shaders"
# The score too: without it the editor shows its absence in the error box this test reads;
# and a soundtrack for the same reason.
cp "$REPO/data/score.txt" "$dir/data/score.txt"
silent_soundtrack "$dir"
shaders="$dir/data/shaders"

# A tint two includes below the compositor: filter.frag.glsl -> palette.glsl -> tint.glsl.
printf 'const vec3 tint = vec3(1.0);\n' >"$shaders/tint.glsl"
sed -i 's|^#define PALETTE_GLSL$|#define PALETTE_GLSL\n#include "tint.glsl"|' "$shaders/palette.glsl"
sed -i 's|fragColor = vec4(col + grain \* 0.018, 1.0);|fragColor = vec4((col + grain * 0.018) * tint, 1.0);|' \
  "$shaders/filter.frag.glsl"
include_line="$(grep -n '^#include "tint.glsl"$' "$shaders/palette.glsl" | cut -d: -f1)"
[ -n "$include_line" ] && grep -q '\* tint, 1.0' "$shaders/filter.frag.glsl" ||
  { echo "FAIL: the fixture could not put the tint into the shaders" >&2; exit 1; }

# save FILE TEXT: the way editors save safely, so the file is replaced in one rename.
save() {
  printf '%s' "$2" >"$1.tmp~"
  mv "$1.tmp~" "$1"
}


# mean R G B (0-255) of a region of a screenshot
region_mean() {
  timeout "$T" convert "$dir/$1.png" -crop "$2" +repage -format "%[fx:mean.r*255] %[fx:mean.g*255] %[fx:mean.b*255]" info:
}

pixel() {
  timeout "$T" convert "$dir/$1.png" -crop "1x1+$2+$3" +repage -format "%[fx:int(r*255)] %[fx:int(g*255)] %[fx:int(b*255)]" info:
}

# RMSE (0-1) of the picture region between two screenshots; no number, a failure.
picture_difference() {
  local out rc
  out="$(timeout "$T" compare -metric RMSE "$dir/$1.png[$PICTURE]" "$dir/$2.png[$PICTURE]" null: 2>&1)"
  rc=$?
  [ "$rc" -le 1 ] && [[ "$out" =~ \(([0-9.e-]+)\)$ ]] || { echo "compare gave no number: $out" >&2; return 1; }
  echo "${BASH_REMATCH[1]}"
}

# calm NAME: the picture region of two screenshots STILL_SPAN apart agrees but for the
# film grain (RMSE below 0.002); the later one is NAME.
calm() {
  local d
  snap "$dir/$1-before.png" "$win" && sleep "$STILL_SPAN" && snap "$dir/$1.png" "$win" || return 1
  d="$(picture_difference "$1-before" "$1")" || return 1
  echo "RMSE $d within $STILL_SPAN s"
  awk -v d="$d" 'BEGIN { exit !(d < 0.002) }'
}

count_log() { log_messages "$dir" | grep -cF -- "$1"; }
# The rebuild records that report no failure (a failed rebuild's record starts alike).
clean_rebuilds() { log_messages "$dir" | grep '^Rebuilt ' | grep -vcF "failed, the last good build keeps running"; }
# rebuilt_cleanly N: at least N rebuilds without a failure are logged.
rebuilt_cleanly() {
  local n
  n="$(clean_rebuilds)"
  echo "$n rebuild record(s) without a failure"
  [ "$n" -ge "$1" ]
}

# No soundtrack in the scratch directory: the timer is the clock.
(cd "$dir" && exec env SDL_AUDIODRIVER=dummy "$EXE" --size "${W}x${H}" --at 12 >"$dir/stdout.log" 2>"$dir/stderr.log") &
PID=$!
await "the editor gets ready" logged "$dir" "Ready at" || { cat "$dir/stderr.log" >&2; finish; }
win="$(window_id)"
# The first frames finish compiling the programs: the paused picture holds still after.
await "the paused picture holds still" calm good
read -r r g b <<<"$(region_mean good "$PICTURE")"
awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { exit !(r + g + b > 30) }' || fail "the picture before the edit is black ($r $g $b)"

# 1. Break the included file: the log holds the mapped line, the box covers the picture.
save "$shaders/tint.glsl" $'const vec3 tint = undefinedThing;\n'
mapped="data/shaders/tint.glsl:1:"
await "the mapped error line '$mapped'" logged "$dir" "$mapped"
log_messages "$dir" | grep -F -- "$mapped" | grep -q "error: .*undefinedThing" || fail "the mapped line names no error"
await "the failed rebuild's record" logged "$dir" "failed, the last good build keeps running"
await "the picture holds still with the error box" calm broken
read -r r g b <<<"$(pixel broken $STRIPE_X $STRIPE_Y)"
[ "$r" -gt 150 ] && [ "$g" -lt 110 ] && [ "$b" -lt 110 ] || fail "no error box over the picture (stripe $r $g $b)"
diff="$(picture_difference good broken)"
awk -v d="$diff" 'BEGIN { exit !(d < 0.02) }' || fail "the picture changed after a failed build (RMSE $diff): not the last good one"
[ "$(count_log "Changed: ")" = 1 ] || fail "the save by rename was seen $(count_log "Changed: ") times, not once"
[ "$(count_log "failed, the last good build keeps running")" = 1 ] || fail "the failed rebuild was not logged once"

# 2. Fix it with a visible change: the box goes, the picture turns red.
save "$shaders/tint.glsl" $'const vec3 tint = vec3(1.0, 0.0, 0.0);\n'
await "the rebuild after the fix" logged "$dir" "Rebuilt " 2
await "the picture holds still after the fix" calm fixed
[ "$(count_log "Changed: ")" = 2 ] || fail "the second save was seen $(($(count_log "Changed: ") - 1)) times, not once"
read -r r g b <<<"$(pixel fixed $STRIPE_X $STRIPE_Y)"
[ "$g" -lt 30 ] && [ "$b" -lt 30 ] || fail "the error box is still drawn after the fix (stripe $r $g $b)"
read -r r g b <<<"$(region_mean fixed "$PICTURE")"
awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { exit !(r > 10 && g < 3 && b < 3) }' ||
  fail "the fix is not visible: the picture is not red ($r $g $b)"

# 3. Take files away (renamed out of the folder, as a version control checkout or a slip of
#    the hand does): the last good build keeps drawing and the box names what is missing,
#    where it was asked for. First the included file, then a program's own file.
for gone in tint.glsl filter.frag.glsl; do
  rebuilt="$(clean_rebuilds)"
  failed="$(count_log "failed, the last good build keeps running")"
  mv "$shaders/$gone" "$dir/$gone.away"
  await "$gone taken away: the failed rebuild's record" logged "$dir" "failed, the last good build keeps running" $((failed + 1))
  log_messages "$dir" | grep -F -- "data/shaders/$gone: error: unable to open file" >/dev/null ||
    fail "$gone taken away: no record says it cannot be opened"
  if [ "$gone" = tint.glsl ]; then
    log_messages "$dir" | grep -F -- "data/shaders/palette.glsl:$include_line: note: included from here" >/dev/null ||
      fail "$gone taken away: no record points at the include in palette.glsl:$include_line"
  fi
  await "$gone taken away: the picture holds still with the error box" calm "gone-$gone"
  read -r r g b <<<"$(pixel "gone-$gone" $STRIPE_X $STRIPE_Y)"
  [ "$r" -gt 150 ] && [ "$g" -lt 110 ] && [ "$b" -lt 110 ] || fail "$gone taken away: no error box (stripe $r $g $b)"
  diff="$(picture_difference fixed "gone-$gone")"
  awk -v d="$diff" 'BEGIN { exit !(d < 0.02) }' ||
    fail "$gone taken away: the picture changed (RMSE $diff): not the last good build"
  # Put back, the file rebuilds the programs and the box goes.
  mv "$dir/$gone.away" "$shaders/$gone"
  await "$gone put back: the rebuild" rebuilt_cleanly $((rebuilt + 1))
  await "$gone put back: the picture holds still" calm "back-$gone"
  read -r r g b <<<"$(pixel "back-$gone" $STRIPE_X $STRIPE_Y)"
  [ "$g" -lt 30 ] && [ "$b" -lt 30 ] || fail "$gone put back: the error box is still drawn (stripe $r $g $b)"
done

send_key Escape
wait_exit || fail "the editor did not exit on Escape"
[ "${RC:-x}" = 0 ] || fail "exit code ${RC:-none}, expected 0"
[ "$failures" -eq 0 ] || { echo "--- editor log" >&2; log_messages "$dir" | tail -40 >&2; }
rm -rf "$dir"
finish
