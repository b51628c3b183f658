#!/usr/bin/env bash
# Editing the score in the editor end to end, on a scratch copy of data/score.txt, in a
# 1280x720 window, paused at 12 s:
#  1. Right seeks to the next beat (12.5 s).
#  2. T shows the track view, Down selects lane A3, I makes a key at the playhead, Tab
#     cycles its interpolation, a drag of its mark moves it along the quarter-beat grid,
#     Ctrl+S saves: the file differs from the original by that one key line, on A3, at the
#     playhead's time plus the dragged quarter-beats, with the word Tab gave it and the
#     curve's value at the playhead. The save renamed a new file over the old one (the
#     inode changed, and a hard link to the old file keeps the original bytes).
#  3. Three Ctrl+Z (the drag, Tab and I) and Ctrl+S: the file is the original, byte for byte.
#  4. L loops the bar, R arms recording, Space plays, slider A3 dragged by hand records a
#     pass; Space, Ctrl+S: A3's keys inside the bar are recorded ones on the quarter-beat
#     grid, everything else is as it was.
#  5. I makes an unsaved edit: the first Escape only warns and the editor goes on, the
#     second quits with status 0 and leaves the file as last saved.
# The editor reads every save of its own back as what it wrote: never as a change on disk,
# though undo steps follow a save at once.
EXE="$(realpath "$1")"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
W=1280
H=720
AT=12
CHANNEL=A3
LANE=3
SLIDER=3

# The track view at 1280x720 (see editor/scoreediting/trackview.cpp): the keys' area runs from x 136 to
# 1272 over show time -3..80 at the first zoom; under a 16 px status row, a 14 px row of
# marker names and the 56 px sound lane the lanes start at y 334, 11.25 px each (the 270 px
# the selected lane's 80 leave, shared by 24 lanes), the selected lane 80 px high.
KEYS_X=136
KEYS_W=1136
SHOW_FROM=-3
SHOW_LENGTH=83
LANES_Y=334
LANE_H=$(awk 'BEGIN { printf "%.6f", 270 / 24 }')
SELECTED_H=80
# Keys move on a quarter of a 0.5 s beat.
GRID=0.125
# How far the key is dragged, in pixels: about seven quarter-beats at this zoom.
DRAG_PX=12
# The slider column at the top left: 200 px wide, slider k in the k-th row of 20 px.
SLIDER_Y=$((20 * SLIDER + 10))
# The picture but the readout's row at the top (its frame time changes with every frame).
PICTURE="${W}x$((H - 40))+0+40"

dir="$(make_workdir)"
# The copy the test writes, in place of the link to the repository's file.
cp --remove-destination "$REPO/data/score.txt" "$dir/data/score.txt"
score="$dir/data/score.txt"
[ -f "$score" ] && [ ! -L "$score" ] || { echo "FAIL: no copy of the score in the working directory" >&2; exit 1; }
cp "$score" "$dir/original.txt"

# check_score MODE ORIGINAL SAVED ARGS...: compares two score files, parsed as lines
# "channel <id> ..." followed by key lines "  <time> <value> <word>", and prints what it
# found; fails when they do not agree as MODE says.
#   added CHANNEL TIME WORD VALUE: SAVED is ORIGINAL with one key line more, on CHANNEL, at
#     TIME (on the grid), with WORD and VALUE.
#   recorded CHANNEL FROM TO LOW HIGH ABOVE: CHANNEL's keys in [FROM, TO) differ from
#     ORIGINAL's, are on the grid and linear or step with values in [LOW, HIGH], some of
#     them above ABOVE; every other line is as it was.
#   around CHANNEL TIME LATER: the precondition of the insertion: the key of CHANNEL at or
#     before TIME is a step key, and no key of it lies within 0.5 s of TIME or of TIME+LATER
#     (so a press on the new key's mark takes no other); prints the step key's word and value.
check_score() {
  timeout "$T" python3 - "$GRID" "$@" <<'PY'
import sys
grid, mode, original, saved = float(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
args = sys.argv[5:]
def read(path):
    with open(path) as f:
        return f.read().split("\n")
def keys(lines):
    """(line index, channel, time, value, word) of every key line."""
    found, channel = [], None
    for i, line in enumerate(lines):
        fields = line.split()
        if line.startswith("channel "):
            channel = fields[1]
        elif channel and line.startswith("  ") and len(fields) == 3:
            found.append((i, channel, float(fields[0]), float(fields[1]), fields[2]))
        elif not line.strip() or line.startswith("#"):
            pass
        else:
            channel = None
    return found
def on_grid(t):
    return abs(t / grid - round(t / grid)) < 1e-6
def done(ok, text):
    print(text)
    sys.exit(0 if ok else 1)
old = read(original)
new = read(saved) if saved != "-" else None
cycle = {"linear": "cosine", "cosine": "step", "step": "linear"}
if mode == "around":
    channel, time, later = args[0], float(args[1]), float(args[2])
    own = [k for k in keys(old) if k[1] == channel]
    before = [k for k in own if k[2] <= time]
    near = [k for k in own if abs(k[2] - time) < 0.5 or abs(k[2] - time - later) < 0.5]
    if not before or before[-1][4] != "step" or near:
        done(False, f"{channel} at {time}: key before {before[-1:] or 'none'}, keys near {near}")
    done(True, f"{cycle[before[-1][4]]} {old[before[-1][0]].split()[1]}")
if mode == "added":
    channel, time, word, value = args[0], float(args[1]), args[2], float(args[3])
    if len(new) != len(old) + 1:
        done(False, f"{len(new) - len(old)} line(s) more than the original, not one")
    at = next((i for i in range(len(old)) if old[i] != new[i]), len(old))
    if new[at + 1:] != old[at:]:
        done(False, f"the files differ in more than one line from line {at + 1}")
    key = next((k for k in keys(new) if k[0] == at), None)
    if key is None:
        done(False, f"the added line {at + 1} is not a key line: '{new[at]}'")
    _, ch, t, v, w = key
    ok = ch == channel and abs(t - time) < 1e-6 and on_grid(t) and w == word and abs(v - value) < 1e-6
    done(ok, f"added line {at + 1}: '{new[at]}' on {ch}; expected time {time}, {word}, value {value} on {channel}")
if mode == "recorded":
    channel, start, end, low, high, above = args[0], *map(float, args[1:6])
    inside = lambda k: k[1] == channel and start <= k[2] < end
    rest_old = [line for i, line in enumerate(old) if i not in {k[0] for k in keys(old) if inside(k)}]
    rest_new = [line for i, line in enumerate(new) if i not in {k[0] for k in keys(new) if inside(k)}]
    if rest_old != rest_new:
        diff = next(((a, b) for a, b in zip(rest_old, rest_new) if a != b), "the lengths")
        done(False, f"lines outside {channel}'s keys in [{start}, {end}) changed: {diff}")
    was = [old[k[0]] for k in keys(old) if inside(k)]
    now = [k for k in keys(new) if inside(k)]
    lines = [new[k[0]] for k in now]
    bad = [new[k[0]] for k in now if not on_grid(k[2]) or k[4] not in ("linear", "step") or not low <= k[3] <= high]
    made = [line for line in lines if line not in was]
    top = max((k[3] for k in now), default=None)
    ok = not bad and made and top is not None and top > above
    done(ok, f"{channel} in [{start}, {end}): was {was}, now {lines}; off the grid or out of range: {bad}")
done(False, f"unknown mode {mode}")
PY
}

count_log() { log_messages "$dir" | grep -cF -- "$1"; }
# What the editor logs when a reading of the file gives the bytes it last read or wrote.
OWN_SAVE="The score file holds what the editor last read or saved"
# settle NAME [REGION]: waits until the picture (by default all but the readout's row) holds
# still, and keeps it as NAME.
settle() { await "the picture holds still ($1)" still "$dir/$1.png" "$win" "${2:-$PICTURE}"; }
pointer() { timeout "$T" xdotool "$@"; }
# held_bar_end PNG: where the bar of slider SLIDER ends in the screenshot PNG while the hand
# holds it (the held bar is orange; the others are blue): the first column, along a line
# through the bar's top above its text, that is not orange; 0 when there is no held bar.
held_bar_end() {
  timeout "$T" convert "$1" -crop "200x1+0+$((20 * SLIDER + 2))" +repage -depth 8 rgb:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
orange = lambda x: data[3 * x] > 130 and 60 < data[3 * x + 1] < 140 and data[3 * x + 2] < 90
print(next((x for x in range(200) if not orange(x)), 200))'
}
# held_bar_past FILE END: a new screenshot FILE shows slider SLIDER held with its bar ending
# right of END.
held_bar_past() {
  local n
  snap "$1" "$win" || return 1
  n="$(held_bar_end "$1")" || return 1
  echo "the held bar ends at x $n"
  [ "$n" -gt "$2" ]
}
# The x of a show time in the keys' area, to the nearest pixel.
x_of() { awk -v t="$1" -v x="$KEYS_X" -v w="$KEYS_W" -v f="$SHOW_FROM" -v l="$SHOW_LENGTH" 'BEGIN { printf "%d", x + (t - f) / l * w + 0.5 }'; }

# 1. Paused at 12 s; Right seeks to the next beat.
# No soundtrack in the working directory: the timer is the clock.
(cd "$dir" && exec env SDL_AUDIODRIVER=dummy "$EXE" --size "${W}x${H}" --at "$AT" >"$dir/stdout.log" 2>"$dir/stderr.log") &
PID=$!
await "the 'Ready at $AT s, paused' record" logged "$dir" "Ready at $AT s, paused" || { cat "$dir/stderr.log" >&2; finish; }
win="$(window_id)"
geometry="$(timeout "$T" xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = "${W}x${H}" ] || fail "the window is $geometry, expected ${W}x${H}"
send_key Right
await "the 'Seek to 12.5 s' record" logged "$dir" "Seek to 12.5 s"
# The seek's steps spread over frames: the sliders hold the playhead's values once the
# picture holds still.
settle seeked
playhead=12.5

# 2. A key at the playhead on A3, its interpolation cycled, dragged along the grid, saved.
dragged=$(awk -v d="$DRAG_PX" -v w="$KEYS_W" -v l="$SHOW_LENGTH" 'BEGIN { printf "%.6f", d / w * l }')
# The new key takes the interpolation of the step key before it, and Tab the next word;
# paused, its value is slider A3's, the curve's value at the playhead: the step key's.
around="$(check_score around "$dir/original.txt" - "$CHANNEL" "$playhead" "$dragged")" ||
  { fail "the score does not suit the test around $playhead s on $CHANNEL: $around"; finish; }
read -r word value <<<"$around"
# Where the drag puts the key: its time moved by the dragged pixels, on the grid.
expected=$(awk -v t="$playhead" -v d="$dragged" -v g="$GRID" 'BEGIN { q = (t + d) / g; printf "%g", (q - int(q) >= 0.5 ? int(q) + 1 : int(q)) * g }')
send_key t
for ((i = 0; i < LANE; i++)); do send_key Down; done
send_key i
await "the 'Key at $playhead s on $CHANNEL' record" logged "$dir" "Key at $playhead s on $CHANNEL"
send_key Tab
# The new key's mark: at the playhead's x, in the selected lane (anywhere across it).
press_x=$(x_of "$playhead")
press_y=$(awk -v y="$LANES_Y" -v h="$LANE_H" -v n="$LANE" -v s="$SELECTED_H" 'BEGIN { printf "%d", y + n * h + s / 2 }')
pointer mousemove --window "$win" "$press_x" "$press_y" mousedown 1 \
  mousemove --window "$win" $((press_x + DRAG_PX)) "$press_y" mouseup 1 || fail "xdotool could not drag the key"
inode="$(stat -c %i "$score")"
ln "$score" "$dir/link.txt"
send_key ctrl+s
await "the first 'Saved data/score.txt' record" logged "$dir" "Saved data/score.txt" 1
[ "$(stat -c %i "$score")" != "$inode" ] || fail "Ctrl+S rewrote the file in place (the same inode $inode), not by a rename"
timeout "$T" cmp "$dir/original.txt" "$dir/link.txt" || fail "a hard link to the file before the save does not keep its bytes"
[ "$(find "$dir/data" -maxdepth 1 -name 'score.txt?*' | wc -l)" = 0 ] ||
  fail "files beside the score after a save: $(find "$dir/data" -maxdepth 1 -name 'score.txt?*')"
seen="$(check_score added "$dir/original.txt" "$score" "$CHANNEL" "$expected" "$word" "$value")" ||
  fail "the saved file is not the original with one key on $CHANNEL at $expected s, $word, value $value: $seen"

# 3. Three undo steps take back the drag, Tab and I: the saved file is the original again.
for n in 1 2 3; do
  send_key ctrl+z
  await "undo $n" logged "$dir" "Undone" "$n"
done
[ "$(count_log "Nothing to undo")" = 0 ] || fail "fewer than three undo steps: 'Nothing to undo'"
send_key ctrl+s
await "the second 'Saved data/score.txt' record" logged "$dir" "Saved data/score.txt" 2
timeout "$T" cmp "$dir/original.txt" "$score" || fail "after three undo steps the saved file is not the original"

# 4. A pass recorded over the loop of the bar, from slider A3 dragged while the show plays.
send_key l
await "the 'Loop over 12-15 s' record" logged "$dir" "Loop over 12-15 s"
send_key r
await "the 'Recording armed' record" logged "$dir" "Recording armed"
send_key space
await "the 'Playing from' record" logged "$dir" "Playing from "
pointer mousemove --window "$win" 30 "$SLIDER_Y" mousedown 1 || fail "xdotool could not press on slider $SLIDER"
await "the 'Recording $CHANNEL' record" logged "$dir" "Recording $CHANNEL"
# The hand moves along the slider while the show plays on; after each move the held bar
# reaches further right.
end=0
for x in 70 120 170; do
  pointer mousemove --window "$win" "$x" "$SLIDER_Y" || fail "xdotool could not move to $x"
  await "slider $SLIDER's held bar follows the hand to x $x" held_bar_past "$dir/slider$x.png" "$end"
  end="$(held_bar_end "$dir/slider$x.png")"
done
passes="$(count_log "Recorded a pass")"
pointer mouseup 1 || fail "xdotool could not release the slider"
await "the 'Recorded a pass' record" logged "$dir" "Recorded a pass" $((passes + 1))
send_key space
await "the 'Paused at' record" logged "$dir" "Paused at "
send_key ctrl+s
await "the third 'Saved data/score.txt' record" logged "$dir" "Saved data/score.txt" 3
# The channel's range is 0..5, over the slider's 200 px: the hand's 140 px to the right
# take it well above the curve's value where the pass began.
seen="$(check_score recorded "$dir/original.txt" "$score" "$CHANNEL" 12 15 0 5 "$(awk -v v="$value" 'BEGIN { print v + 1 }')")" ||
  fail "the recorded pass is not in the saved file as keys on the grid within the bar: $seen"
cp "$score" "$dir/recorded.txt"

# 5. An unsaved edit: the first Escape warns and the editor goes on; the second quits.
keys_made="$(count_log "Key at ")"
send_key i
await "the second 'Key at' record" logged "$dir" "Key at " $((keys_made + 1))
send_key Escape
await "the 'Unsaved score edits' warning" logged "$dir" "Unsaved score edits: Escape again quits without them, Ctrl+S saves"
# Still running: a seek after the warning is logged.
seeks="$(count_log "Seek to ")"
send_key Right
await "a seek after the warning" logged "$dir" "Seek to " $((seeks + 1))
kill -0 "$PID" 2>/dev/null || fail "the editor ended on the first Escape with unsaved edits"
send_key Escape
wait_exit || fail "the editor did not exit on the second Escape"
[ "${RC:-x}" = 0 ] || fail "exit code ${RC:-none} after the second Escape, expected 0"
timeout "$T" cmp "$dir/recorded.txt" "$score" || fail "quitting without saving changed the file"
[ "$(log_messages "$dir" | grep -c "error: ")" = 0 ] || fail "errors in the log: $(log_messages "$dir" | grep "error: " | head -n1)"
# Each of the three saves was read back as the editor's own, and none as a change on disk.
[ "$(count_log "$OWN_SAVE")" -ge 3 ] || fail "$(count_log "$OWN_SAVE") of the three saves read back as the editor's own"
[ "$(count_log "changed on disk")" = 0 ] || fail "the editor took its own save for a change on disk: $(log_messages "$dir" | grep -F "changed on disk" | head -n1)"

[ "$failures" -eq 0 ] || { echo "--- editor log" >&2; log_messages "$dir" | tail -40 >&2; }
rm -rf "$dir"
finish
