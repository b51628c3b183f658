#!/usr/bin/env bash
# The production end to end: start-up log order, Space, F6, F5 and Escape typed into the
# real window, their effects seen in the log and in screenshots of the screen.
EXE="$1"
XCLOSE="$2"
source "$(dirname "$0")/e2e_lib.sh"

dir="$(make_workdir)"

start_exe "$dir"
await "start-up finished (the ' - update' record)" logged "$dir" " - update"

expected="Running over OpenGL|Loading shaders...| - map| - mouse move| - mouse scroll| - init| - update"
order="$(log_messages "$dir" | grep -E "^(Running over OpenGL|Loading shaders\.\.\.| - )" | sed -E 's/^(Running over OpenGL).*/\1/' | paste -sd'|')"
[ "$order" = "$expected" ] || fail "start-up log order: $order"
grep -q "Unable to compile\|Unable to link\|not found" "$dir/stderr.log" && fail "build problems in the start-up log"

# Past the pre-roll's blackout, Space pauses: the picture holds still.
await "the show on screen after the pre-roll" shown "$dir/playing.png"
send_key space
await "the picture holds still after Space" still "$dir/paused.png"

# F6 while paused: show time 0, a new picture, still paused.
send_key F6
await "F6 changes the picture" changed "$dir/paused.png" "$dir/restarted.png"
await "the picture holds still after F6" still "$dir/restarted.png"

# Space resumes: the picture moves again.
send_key space
await "the picture moves after resuming" changed "$dir/restarted.png" "$dir/playing.png"

# F5 reloads every program: a second start-up sequence, to its last program.
send_key F5
await "F5 reloads the shaders" logged "$dir" "Loading shaders..." 2
await "F5 rebuilds every program" logged "$dir" " - update" 2

# Escape quits with exit code 0.
send_key Escape
wait_exit || fail "Escape did not end the program"
[ "${RC:-x}" = 0 ] || fail "exit code after Escape was ${RC:-none}"
kill -0 "$PID" 2>/dev/null && kill -9 "$PID"
[ "$failures" = 0 ] || { echo "--- log"; log_messages "$dir" | tail -n 30; } >&2
rm -rf "$dir"
finish
