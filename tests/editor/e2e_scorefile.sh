#!/usr/bin/env bash
# The score file in the editor end to end: the editor runs paused on a scratch copy of
# data/score.txt; a key at the playhead is changed by an editor-style save (a temporary
# file renamed over the original), the file is then broken by a save in place, and
# repaired by a rename again. Each good save changes the picture at the playhead; the
# broken one keeps the last good score's picture and shows its error in the red box.
EXE="$(realpath "$1")"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
W=640
H=360

# The error box for this window height: 8 px from the left, 40 px above the bottom, one or
# two error lines and a title (see editor/overlay/erroroverlay.cpp); its left stripe is red, 4 px
# wide. STRIPE is a part of that stripe that any box of up to two lines covers.
STRIPE=2x30+9+285
# A part of the picture clear of the sliders, the readout, the box and the timeline.
PICTURE=400x190+220+45

dir="$(make_workdir)"
# A soundtrack: the editor shows a missing one in the error box this test reads.
silent_soundtrack "$dir"
# The copy the test writes, in place of the link to the repository's file.
cp --remove-destination "$REPO/data/score.txt" "$dir/data/score.txt"
score="$dir/data/score.txt"
[ -f "$score" ] && [ ! -L "$score" ] || { echo "FAIL: no copy of the score in the working directory" >&2; exit 1; }

# The exposure channel A1 holds one key, 0 at time 0, so at 12 s it is 0: another value
# there brightens or darkens the whole corridor.
exposure_key() { grep -n -A1 '^channel A1 "exposure"' "$score" | sed -n '2s/^\([0-9]*\)-  \(.*\)$/\1 \2/p'; }
read -r key_line key_text <<<"$(exposure_key)"
[ "$key_text" = "0 0 step" ] || { echo "FAIL: the score's exposure channel is not one key '0 0 step' (${key_text:-none})" >&2; exit 1; }

# set_exposure_key TEXT rename|inplace: writes the score with TEXT as the exposure key, the
# way editors save: a temporary file renamed over the original, or the file rewritten.
set_exposure_key() {
  python3 - "$score" "$key_line" "$1" "$2" <<'PY'
import os, sys
path, line, text, how = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
with open(path) as f:
    lines = f.read().split("\n")
lines[line - 1] = "  " + text
if how == "rename":
    with open(path + ".tmp~", "w") as f:
        f.write("\n".join(lines))
    os.rename(path + ".tmp~", path)
else:
    with open(path, "r+") as f:
        f.truncate(0)
        f.write("\n".join(lines))
PY
}

# mean R G B (0-255) of a region of a screenshot; fails when it reads no numbers
region_mean() { region_rgb "$dir/$1.png" "$2"; }
# red_stripe NAME / no_red_stripe NAME: the screenshot NAME reads and shows the box's red
# stripe / shows none. A screenshot that does not read is neither.
red_stripe() { error_box "$dir/$1.png" "$STRIPE"; }
no_red_stripe() { no_error_box "$dir/$1.png" "$STRIPE"; }
# level NAME: the sum of the mean red, green and blue (0-765) of the picture region.
level() {
  local rgb r g b
  rgb="$(region_mean "$1" "$PICTURE")" || return 1
  read -r r g b <<<"$rgb"
  awk -v r="$r" -v g="$g" -v b="$b" 'BEGIN { print r + g + b }'
}
# The readout's last words, where it says where the score came from ("score file", "score
# errors"): its text is right-aligned in a box 8 px from the window's top right corner, so
# these pixels hold the end of that field whatever the frame time before it.
READOUT_END=56x14+568+12
# readout_end NAME: the white text of those pixels of the screenshot NAME, alone (the
# picture shows faintly through the readout's box), as NAME-end.png; fails when it holds no
# text.
readout_end() {
  local white
  timeout "$T" convert "$dir/$1.png" -crop "$READOUT_END" +repage -threshold 70% "$dir/$1-end.png" || return 1
  white="$(timeout "$T" convert "$dir/$1-end.png" -format "%[fx:mean*w*h]" info:)"
  awk -v n="$white" 'BEGIN { exit !(n >= 10) }' || { echo "no readout text in $1 [$READOUT_END]" >&2; return 1; }
}
# same_readout_end A B / other_readout_end A B: the screenshots' readouts end in the same
# words / in others. The text's place moves by a fraction of a pixel with the width of the
# frame time before it, which changes a few of its edge pixels; other words change over a
# hundred.
readout_end_change() { readout_end "$1" && readout_end "$2" && differing "$dir/$1-end.png" "$dir/$2-end.png"; }
same_readout_end() { local n; n="$(readout_end_change "$@")" && [ "$n" -le 12 ]; }
other_readout_end() { local n; n="$(readout_end_change "$@")" && [ "$n" -ge 40 ]; }
count_log() { log_messages "$dir" | grep -cF -- "$1"; }
# settle NAME: waits until the picture (all but the readout's row, whose frame time changes
# with every frame) holds still, and keeps it as NAME.
settle() { await "the picture holds still ($1)" still "$dir/$1.png" "$win" "${W}x$((H - 40))+0+40"; }

# No soundtrack in the working directory: the timer is the clock.
(cd "$dir" && exec env SDL_AUDIODRIVER=dummy "$EXE" --size "${W}x${H}" --at 12 >"$dir/stdout.log" 2>"$dir/stderr.log") &
PID=$!
await "the 'Ready at 12 s, paused' record" logged "$dir" "Ready at 12 s, paused" || { cat "$dir/stderr.log" >&2; finish; }
win="$(window_id)"
[ "$(count_log "Score read from data/score.txt")" = 1 ] || fail "the score file was not read once at start-up"
[ "$(log_messages "$dir" | grep -c "error: ")" = 0 ] || fail "errors at start-up: $(log_messages "$dir" | grep "error: " | head -n1)"
settle start
no_red_stripe start || fail "an error box before any error (stripe $(region_mean start "$STRIPE"))"

# 1. A new value for the key at the playhead, saved by rename: read within a frame or so,
# the picture follows and holds still.
seeks="$(count_log "Seek to 12 s")"
set_exposure_key "0 1.5 step" rename
await "the score read again after the save" logged "$dir" "Score read from data/score.txt" 2
await "the 'The score changed from' record" logged "$dir" "The score changed from"
await "a seek to the playhead after the change" logged "$dir" "Seek to 12 s" $((seeks + 1))
await "the picture follows the new key" changed "$dir/start.png" "$dir/moved.png" "$win" "$PICTURE"
settle brighter
differ "$dir/start.png" "$dir/brighter.png" "$PICTURE" || fail "the picture at the playhead is the old one after the save"
start_level="$(level start)"
now_level="$(level brighter)"
awk -v a="$start_level" -v b="$now_level" 'BEGIN { exit !(a != "" && b > a + 15) }' ||
  fail "a higher exposure did not brighten the picture (level $start_level -> $now_level)"
no_red_stripe brighter || fail "an error box after a good save"
same_readout_end start brighter || fail "the readout's end changed after a good save: not 'score file'"
[ "$(count_log "Score read from data/score.txt")" = 2 ] || fail "the save by rename was read $(($(count_log "Score read from data/score.txt") - 1)) times, not once"

# 2. A save in place with an unknown interpolation word: the error names the key's line and
# the word's column; the last good score stays, and the box shows the error.
broken="0 -1.5"
set_exposure_key "$broken lin" inplace
# The word starts after the two spaces of indentation, the time and value, and a space.
place="data/score.txt:$key_line:$((2 + ${#broken} + 2)): error: unknown interpolation 'lin'"
await "the error record '$place'" logged "$dir" "$place"
await "the 'last good score stays in use' warning" logged "$dir" "The score file has errors: the last good score stays in use"
settle broken
red_stripe broken || fail "no error box over the picture (stripe $(region_mean broken "$STRIPE"))"
same "$dir/brighter.png" "$dir/broken.png" "$PICTURE" || fail "the picture changed after a broken save: not the last good score's"
# The readout says "score errors" where it said "score file".
other_readout_end start broken || fail "the readout does not say 'score errors' after a broken save"
[ "$(count_log "$place")" = 1 ] || fail "the error was logged $(count_log "$place") times, not once"
[ "$(count_log "Score read from data/score.txt")" = 2 ] || fail "a broken file was taken as read"

# 3. Repaired by rename with another value: the box goes, the picture follows the new key.
set_exposure_key "0 -1.5 step" rename
await "the score read after the repair" logged "$dir" "Score read from data/score.txt" 3
await "the picture follows the repaired score" changed "$dir/broken.png" "$dir/moved.png" "$win" "$PICTURE"
settle darker
no_red_stripe darker || fail "the error box is still drawn after the repair (stripe $(region_mean darker "$STRIPE"))"
same_readout_end start darker || fail "the readout does not say 'score file' again after the repair"
now_level="$(level darker)"
awk -v a="$start_level" -v b="$now_level" 'BEGIN { exit !(b != "" && b + 15 < a) }' ||
  fail "a lower exposure did not darken the picture (level $start_level -> $now_level)"

# 4. Back to the original key: the picture is the start-up one again, pixel for pixel (the
# show is stepped again from its start with the score it started with).
set_exposure_key "0 0 step" rename
await "the score read after going back" logged "$dir" "Score read from data/score.txt" 4
await "the picture back to the start-up one" changed "$dir/darker.png" "$dir/moved.png" "$win" "$PICTURE"
settle back
same "$dir/start.png" "$dir/back.png" "$PICTURE" || fail "the original score does not give the start-up picture again"

send_key Escape
wait_exit || fail "the editor did not exit on Escape"
[ "${RC:-x}" = 0 ] || fail "exit code ${RC:-none}, expected 0"
[ "$failures" -eq 0 ] || { echo "--- editor log" >&2; log_messages "$dir" | tail -40 >&2; }
rm -rf "$dir"
finish
