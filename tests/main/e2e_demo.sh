#!/usr/bin/env bash
# The production end to end: start-up log order, Space, F6, F5 and Escape typed into the
# real window, their effects seen in the log and in screenshots of the screen.
EXE="$1"
XCLOSE="$2"
source "$(dirname "$0")/e2e_lib.sh"

dir="$(make_workdir)"
shot() { import -window root "$dir/$1.png"; }
# Number of pixels that differ between two screenshots.
differing() { compare -metric AE "$dir/$1.png" "$dir/$2.png" null: 2>&1 | cut -d' ' -f1; }

start_exe "$dir"
wait_for_log "$dir" " - update" 30 || fail "start-up did not finish"

expected="Running over OpenGL|Loading shaders...| - map| - mouse move| - mouse scroll| - init| - update"
order="$(log_messages "$dir" | grep -E "^(Running over OpenGL|Loading shaders\.\.\.| - )" | sed -E 's/^(Running over OpenGL).*/\1/' | paste -sd'|')"
[ "$order" = "$expected" ] || fail "start-up log order: $order"
grep -q "Unable to compile\|Unable to link\|not found" "$dir/stderr.log" && fail "build problems in the start-up log"

# Space pauses: the picture stands still.
sleep 5
send_key space
sleep 1.5
shot paused1
sleep 1
shot paused2
[ "$(differing paused1 paused2)" = 0 ] || fail "the picture moved while paused"

# F6 while paused: show time 0, still paused.
send_key F6
sleep 1.5
shot restarted1
sleep 1
shot restarted2
[ "$(differing paused2 restarted1)" != 0 ] || fail "F6 did not change the picture"
[ "$(differing restarted1 restarted2)" = 0 ] || fail "the picture moved after F6 while paused"

# Space resumes: the picture moves again.
send_key space
sleep 1.5
shot playing1
sleep 1
shot playing2
[ "$(differing playing1 playing2)" != 0 ] || fail "the picture did not move after resuming"

# F5 reloads every program.
send_key F5
sleep 2
[ "$(log_messages "$dir" | grep -c '^Loading shaders\.\.\.$')" = 2 ] || fail "F5 did not reload the shaders"

# Escape quits with exit code 0.
send_key Escape
wait_exit 20 || fail "Escape did not end the program"
[ "${RC:-x}" = 0 ] || fail "exit code after Escape was ${RC:-none}"
kill -0 "$PID" 2>/dev/null && kill -9 "$PID"
rm -rf "$dir"
finish
