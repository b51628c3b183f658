#!/usr/bin/env bash
# The editor end to end under a real X display: bad command lines, start-up windowed and
# paused at the given time with the sliders in sight, a still picture while paused, Space,
# the seek keys and a click on the timeline strip, the loop, a resize, keys from sliders
# and Escape. Runs without music (no soundtrack in its working directory).
EXE="$(realpath "$1")"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
# 1. Bad command lines: one line of error, then the usage, on standard error; exit 2.
for args in "--bogus" "--size 12" "--size 100x100" "--at soon" "--at 81" "extra" "--at"; do
  # shellcheck disable=SC2086
  timeout "$T" "$EXE" $args >/tmp/editor_out.$$ 2>/tmp/editor_err.$$
  rc=$?
  [ "$rc" = 2 ] || fail "'$args' exited with $rc, expected 2"
  head -n1 /tmp/editor_err.$$ | grep -q "^brimo52-edit: " || fail "'$args': no one-line error first: $(head -n1 /tmp/editor_err.$$)"
  grep -q "^Usage: brimo52-edit" /tmp/editor_err.$$ || fail "'$args': no usage on standard error"
  [ ! -s /tmp/editor_out.$$ ] || fail "'$args': wrote to standard output"
done
timeout "$T" "$EXE" --help >/tmp/editor_out.$$ 2>/tmp/editor_err.$$
[ $? = 0 ] || fail "--help did not exit 0"
grep -q "^Usage: brimo52-edit" /tmp/editor_out.$$ || fail "--help printed no usage"
rm -f /tmp/editor_out.$$ /tmp/editor_err.$$

dir="$(make_workdir)"
(cd "$dir" && exec "$EXE" --size 900x600 --at 12 >"$dir/stdout.log" 2>"$dir/stderr.log") &
PID=$!

# Mean of a channel (r, g, b or gray, 0..1) within a region.
mean() { timeout "$T" convert "$dir/$1.png" -crop "$2" +repage -colorspace "${3:-sRGB}" -format "%[fx:mean${4:+.$4}]" info:; }
seeks() { log_messages "$dir" | grep -c "^Seek to "; }
last_seek() { log_messages "$dir" | grep "^Seek to " | tail -n1 | sed -E 's/^Seek to ([-0-9.e]+) s$/\1/'; }
# settle NAME [REGION]: after a key, waits until the picture (all but the readout's row,
# whose frame time changes with every frame) holds still, and keeps it as NAME.
settle() { await "the picture holds still ($1)" still "$dir/$1.png" "$win" "${2:-900x560+0+40}"; }
# seek_done N: waits for the Nth "Seek to" record and a picture that holds still after it.
seek_done() {
  await "seek record $1" logged "$dir" "Seek to " "$1"
  settle "seek$1"
}
click_strip_at() {  # show time
  # The strip runs 8 px in from both sides along the window's bottom, 22 px high, 8 px up.
  local x
  x=$(awk -v t="$1" -v w="$2" 'BEGIN { printf "%d", 8 + (w - 16) * (t + 3) / 83 }')
  timeout "$T" xdotool mousemove --window "$win" "$x" $(($3 - 19)) click 1
}
# time_field NAME: the readout's first field, the show time, cut out of the screenshot NAME
# into NAME-time.png. The readout is a box at the top right (8 px from the top, 22 px high)
# as wide as its white text, which ends with the frame time; so the field is found as the
# text's left end: the first column right of the slider column (500 px) with a white pixel
# in the text's rows. Fails when the cut holds no text.
time_field() {
  local png="$dir/$1.png" out="$dir/$1-time.png" width x
  rm -f "$out"
  width="$(timeout "$T" identify -format %w "$png")" || return 1
  x="$(timeout "$T" convert "$png" -crop "${width}x16+0+12" +repage -depth 8 rgb:- | python3 -c '
import sys
w = int(sys.argv[1]); data = sys.stdin.buffer.read()
white = lambda x: any(min(data[3 * (y * w + x):3 * (y * w + x) + 3]) >= 200 for y in range(16))
print(next((x for x in range(500, w) if white(x)), w))' "$width")" || return 1
  timeout "$T" convert "$png" -crop "40x22+$((x - 1))+8" +repage "$out" || return 1
  local text
  text="$(timeout "$T" convert "$out" -threshold 80% -format "%[fx:mean*w*h]" info:)"
  awk -v n="$text" 'BEGIN { exit !(n >= 10) }' || { echo "no readout text at x $x in $1" >&2; return 1; }
}

# 2. Start-up: windowed at the size, paused at the time, sliders in sight, picture still.
await "the 'Ready at 12 s, paused' record" logged "$dir" "Ready at 12 s, paused"
win="$(window_id)"
geometry="$(timeout "$T" xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = "900x600" ] || fail "window is $geometry, expected 900x600"
# Everything but the readout's row at the top holds still; so does the slider column in it.
settle still
same "$dir/still-before.png" "$dir/still.png" 500x40+0+0 || fail "the slider column moved while paused"
# The first slider (A0 travel, 2.1 at 12 s in its range 0..5: a blue bar over the first 42 %
# of the column's 200 pixels) in the top-left corner.
blue="$(mean still 70x14+4+3 sRGB b)"
red="$(mean still 70x14+4+3 sRGB r)"
awk -v b="$blue" -v r="$red" 'BEGIN { exit !(b > 0.5 && b > r + 0.2) }' || fail "no slider bar at the top left (b $blue, r $red)"

# 3. Space plays: the picture moves and the log says from where.
send_key space
await "the picture moves after Space" changed "$dir/still.png" "$dir/playing.png" "$win" 900x560+0+40
await "the 'Playing from 12 s' record" logged "$dir" "Playing from 12 s"
send_key space
await "the 'Paused at' record" logged "$dir" "Paused at "

# 4. Seek keys: each moves the time to the grid line it names; the readout and playhead move.
n=$(seeks)
send_key F6; seek_done $((n + 1)); [ "$(last_seek)" = 0 ] || fail "F6 went to $(last_seek), expected 0"
cp "$dir/seek$((n + 1)).png" "$dir/at0.png"
send_key Right; seek_done $((n + 2)); [ "$(last_seek)" = 0.5 ] || fail "Right went to $(last_seek), expected 0.5"
cp "$dir/seek$((n + 2)).png" "$dir/at05.png"
send_key shift+Right; seek_done $((n + 3)); [ "$(last_seek)" = 3 ] || fail "Shift+Right went to $(last_seek), expected 3"
send_key Left; seek_done $((n + 4)); [ "$(last_seek)" = 2.5 ] || fail "Left went to $(last_seek), expected 2.5"
send_key shift+Left; seek_done $((n + 5)); [ "$(last_seek)" = 0 ] || fail "Shift+Left went to $(last_seek), expected 0"
send_key Home; seek_done $((n + 6)); [ "$(last_seek)" = -3 ] || fail "Home went to $(last_seek), expected -3"
# The readout's show time, and nothing else of it, tells 0 from 0.5 s.
time_field at0 && time_field at05 && differ "$dir/at0-time.png" "$dir/at05-time.png" ||
  fail "the readout's show time did not change from 0 to 0.5 s"
differ "$dir/at0.png" "$dir/at05.png" 900x30+0+570 || fail "the playhead did not move from 0 to 0.5 s"
# A click on the timeline strip seeks there.
click_strip_at 6 900 600
seek_done $((n + 7))
awk -v t="$(last_seek)" 'BEGIN { exit !(t > 5.7 && t < 6.3) }' || fail "a click at 6 s on the strip went to $(last_seek)"
differ "$dir/at05.png" "$dir/seek$((n + 7)).png" 900x30+0+570 || fail "the playhead did not move after the click"

# 5. The loop repeats its bar while playing.
send_key F6; seek_done $((n + 8))
send_key l
await "the 'Loop over 0-3 s' record" logged "$dir" "Loop over 0-3 s"
send_key space
await "the loop came back twice" logged "$dir" "Loop back to 0 s" 2
send_key space
await "the pause after the loop" logged "$dir" "Paused at " 2
send_key l
await "the 'Loop off' record" logged "$dir" "Loop off"

# 6. A resize keeps a whole picture: the part the window gained shows the show too.
timeout "$T" xdotool windowsize --sync "$win" 1200 700
settle resized 1200x660+0+40
geometry="$(timeout "$T" xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = "1200x700" ] || fail "window is $geometry after the resize, expected 1200x700"
old="$(mean resized 400x300+300+250 gray)"
new="$(mean resized 280x300+910+250 gray)"
awk -v o="$old" -v n="$new" 'BEGIN { exit !(o > 0.01 && n > 0.3 * o) }' || fail "the gained part is dark after the resize (old part $old, new part $new)"

# 7. Keys from sliders, paused: twelve key lines of the score file in the log, each naming
# its channel.
score_rows() {
  local n
  n="$(log_messages "$dir" | grep -cE '^[-0-9.e]+ [-0-9.e]+ (linear|cosine|step)  # A[0-9]+ ')"
  echo "$n score rows"
  [ "$n" -ge 12 ]
}
send_key k
await "keys from sliders" logged "$dir" "Keys from sliders at "
await "twelve score rows" score_rows
[ "$(score_rows)" = "12 score rows" ] || fail "not twelve score rows: $(score_rows)"

# 8. Escape quits with exit code 0.
send_key Escape
wait_exit || fail "Escape did not end the editor"
[ "${RC:-x}" = 0 ] || fail "exit code after Escape was ${RC:-none}"
kill -0 "$PID" 2>/dev/null && kill -9 "$PID"
[ "$failures" = 0 ] || { echo "--- log"; log_messages "$dir" | tail -n 40; } >&2
rm -rf "$dir"
finish
