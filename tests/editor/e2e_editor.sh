#!/usr/bin/env bash
# The editor end to end under a real X display: bad command lines, start-up windowed and
# paused at the given time with the sliders in sight, a still picture while paused, Space,
# the seek keys and a click on the timeline strip, the loop, a resize, keys from sliders
# and Escape. Runs without music (no soundtrack in its working directory).
EXE="$(realpath "$1")"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
# Keys to the editor's window; gives up when the window is gone rather than waiting forever.
send_key() { timeout 20 xdotool search --sync --name "^$TITLE\$" windowfocus --sync %1 key "$1"; }

# 1. Bad command lines: one line of error, then the usage, on standard error; exit 2.
for args in "--bogus" "--size 12" "--size 100x100" "--at soon" "--at 81" "extra" "--at"; do
  # shellcheck disable=SC2086
  "$EXE" $args >/tmp/editor_out.$$ 2>/tmp/editor_err.$$
  rc=$?
  [ "$rc" = 2 ] || fail "'$args' exited with $rc, expected 2"
  head -n1 /tmp/editor_err.$$ | grep -q "^brimo52-edit: " || fail "'$args': no one-line error first: $(head -n1 /tmp/editor_err.$$)"
  grep -q "^Usage: brimo52-edit" /tmp/editor_err.$$ || fail "'$args': no usage on standard error"
  [ ! -s /tmp/editor_out.$$ ] || fail "'$args': wrote to standard output"
done
"$EXE" --help >/tmp/editor_out.$$ 2>/tmp/editor_err.$$
[ $? = 0 ] || fail "--help did not exit 0"
grep -q "^Usage: brimo52-edit" /tmp/editor_out.$$ || fail "--help printed no usage"
rm -f /tmp/editor_out.$$ /tmp/editor_err.$$

dir="$(make_workdir)"
(cd "$dir" && exec "$EXE" --size 900x600 --at 12 >"$dir/stdout.log" 2>"$dir/stderr.log") &
PID=$!

window() { timeout 20 xdotool search --sync --name "^$TITLE\$" | head -n1; }
shot() { import -window "$(window)" "$dir/$1.png"; }
# Pixels that differ between two screenshots within a region (WxH+X+Y).
differing() {
  convert "$dir/$1.png" -crop "$3" +repage "$dir/crop1.png"
  convert "$dir/$2.png" -crop "$3" +repage "$dir/crop2.png"
  compare -metric AE "$dir/crop1.png" "$dir/crop2.png" null: 2>&1 | cut -d' ' -f1
}
# Mean of a channel (r, g, b or gray, 0..1) within a region.
mean() { convert "$dir/$1.png" -crop "$2" +repage -colorspace "${3:-sRGB}" -format "%[fx:mean${4:+.$4}]" info:; }
seeks() { log_messages "$dir" | grep -c "^Seek to "; }
last_seek() { log_messages "$dir" | grep "^Seek to " | tail -n1 | sed -E 's/^Seek to ([-0-9.e]+) s$/\1/'; }
# Waits for the Nth "Seek to" record and the seek's steps to be done.
wait_seek() {
  local n="$1" i
  for ((i = 0; i < 300; i++)); do [ "$(seeks)" -ge "$n" ] && break; sleep 0.1; done
  sleep 2
}
click_strip_at() {  # show time
  # The strip runs 8 px in from both sides along the window's bottom, 22 px high, 8 px up.
  local x
  x=$(awk -v t="$1" -v w="$2" 'BEGIN { printf "%d", 8 + (w - 16) * (t + 3) / 83 }')
  xdotool mousemove --window "$(window)" "$x" $(($3 - 19)) click 1
}

# 2. Start-up: windowed at the size, paused at the time, sliders in sight, picture still.
wait_for_log "$dir" "Ready at 12 s, paused" 120 || fail "no 'Ready at 12 s, paused' record"
geometry="$(xdotool getwindowgeometry "$(window)" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = "900x600" ] || fail "window is $geometry, expected 900x600"
sleep 1
shot still1
sleep 1
shot still2
# Everything but the readout's box at the top right is the same.
[ "$(differing still1 still2 900x560+0+40)" = 0 ] || fail "the picture moved while paused"
[ "$(differing still1 still2 500x40+0+0)" = 0 ] || fail "the slider column moved while paused"
# The first slider (A0 travel, 2.1 at 12 s: a full blue bar) in the top-left corner.
blue="$(mean still1 190x14+4+3 sRGB b)"
red="$(mean still1 190x14+4+3 sRGB r)"
awk -v b="$blue" -v r="$red" 'BEGIN { exit !(b > 0.5 && b > r + 0.2) }' || fail "no slider bar at the top left (b $blue, r $red)"

# 3. Space plays: the picture moves and the log says from where.
send_key space
sleep 1.5
shot playing1
sleep 1
shot playing2
[ "$(differing playing1 playing2 900x560+0+40)" != 0 ] || fail "the picture did not move after Space"
log_messages "$dir" | grep -q "^Playing from 12 s$" || fail "no 'Playing from 12 s' record"
send_key space
wait_for_log "$dir" "Paused at " 20 || fail "no 'Paused at' record"

# 4. Seek keys: each moves the time to the grid line it names; the readout and playhead move.
n=$(seeks)
send_key F6; wait_seek $((n + 1)); [ "$(last_seek)" = 0 ] || fail "F6 went to $(last_seek), expected 0"
shot at0
send_key Right; wait_seek $((n + 2)); [ "$(last_seek)" = 0.5 ] || fail "Right went to $(last_seek), expected 0.5"
shot at05
send_key shift+Right; wait_seek $((n + 3)); [ "$(last_seek)" = 3 ] || fail "Shift+Right went to $(last_seek), expected 3"
send_key Left; wait_seek $((n + 4)); [ "$(last_seek)" = 2.5 ] || fail "Left went to $(last_seek), expected 2.5"
send_key shift+Left; wait_seek $((n + 5)); [ "$(last_seek)" = 0 ] || fail "Shift+Left went to $(last_seek), expected 0"
send_key Home; wait_seek $((n + 6)); [ "$(last_seek)" = -3 ] || fail "Home went to $(last_seek), expected -3"
[ "$(differing at0 at05 500x40+400+0)" != 0 ] || fail "the readout did not change from 0 to 0.5 s"
[ "$(differing at0 at05 900x30+0+570)" != 0 ] || fail "the playhead did not move from 0 to 0.5 s"
# A click on the timeline strip seeks there.
click_strip_at 6 900 600
wait_seek $((n + 7))
awk -v t="$(last_seek)" 'BEGIN { exit !(t > 5.7 && t < 6.3) }' || fail "a click at 6 s on the strip went to $(last_seek)"
shot at6
[ "$(differing at05 at6 900x30+0+570)" != 0 ] || fail "the playhead did not move after the click"

# 5. The loop repeats its bar while playing.
send_key F6; wait_seek $((n + 8))
send_key l
wait_for_log "$dir" "Loop over 0-3 s" 10 || fail "no 'Loop over 0-3 s' record"
send_key space
sleep 8
repeats="$(log_messages "$dir" | grep -c '^Loop back to 0 s$')"
[ "$repeats" -ge 2 ] || fail "the loop came back $repeats times in 8 s, expected at least 2"
send_key space
send_key l

# 6. A resize keeps a whole picture: the part the window gained shows the show too.
xdotool windowsize --sync "$(window)" 1200 700
sleep 3
shot resized
geometry="$(xdotool getwindowgeometry "$(window)" | sed -n 's/.*Geometry: //p')"
[ "$geometry" = "1200x700" ] || fail "window is $geometry after the resize, expected 1200x700"
old="$(mean resized 400x300+300+250 gray)"
new="$(mean resized 280x300+910+250 gray)"
awk -v o="$old" -v n="$new" 'BEGIN { exit !(o > 0.01 && n > 0.3 * o) }' || fail "the gained part is dark after the resize (old part $old, new part $new)"

# 7. Keys from sliders, paused: twelve score rows in the log.
send_key k
wait_for_log "$dir" "Keys from sliders at " 10 || fail "no keys from sliders"
sleep 0.5
[ "$(log_messages "$dir" | grep -cE '^/\* A[0-9]+ +\*/ \{[-0-9.ef]+, [-0-9.ef]+, [LCS]\},$')" = 12 ] || fail "not twelve score rows"

# 8. Escape quits with exit code 0.
send_key Escape
wait_exit 20 || fail "Escape did not end the editor"
[ "${RC:-x}" = 0 ] || fail "exit code after Escape was ${RC:-none}"
kill -0 "$PID" 2>/dev/null && kill -9 "$PID"
[ "$failures" = 0 ] || { echo "--- log"; log_messages "$dir" | tail -n 40; } >&2
rm -rf "$dir"
finish
