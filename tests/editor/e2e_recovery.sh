#!/usr/bin/env bash
# Unsaved score edits survive a crash, end to end, on a scratch copy of data/score.txt, the
# editor paused at 13.5 s:
#  1. I makes a key on A0; within seconds the editor keeps it in data/score.txt.recovery;
#     `kill -9`. The score file is untouched; the recovery file holds the edit.
#  2. The next start says recovered edits wait. Ctrl+Shift+R loads them; Ctrl+S writes the
#     score file: it is the recovery file's score, and the recovery file is gone. Ctrl+Z
#     takes the whole load back in one step (a second Ctrl+Z has nothing to undo); Ctrl+S
#     writes the original again, byte for byte.
#  3. Another edit, kept, `kill -9`; the next start says so again and Ctrl+Shift+D deletes
#     the recovery file. A new edit is kept; the Escape that warns and the second Escape
#     that quits without the edits (status 0) take the file away.
#  4. A recovery file that does not read: the start says so, the file is kept through new
#     edits and a close by SIGTERM, unchanged.
EXE="$(realpath "$1")"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
AT=13.5

dir="$(make_workdir)"
cp --remove-destination "$REPO/data/score.txt" "$dir/data/score.txt"
score="$dir/data/score.txt"
recovery="$dir/data/score.txt.recovery"
cp "$score" "$dir/original.txt"

start() {
  : >"$dir/stderr.log"
  (cd "$dir" && exec env SDL_AUDIODRIVER=dummy "$EXE" --at "$AT" >"$dir/stdout.log" 2>>"$dir/stderr.log") &
  PID=$!
  await "the 'Ready at $AT s' record" logged "$dir" "Ready at $AT s, paused"
}
count_log() { log_messages "$dir" | grep -cF -- "$1"; }
# key_kept: I makes a key at the playhead on A0 and the editor keeps it for recovery.
key_kept() {
  local keys kept
  keys="$(count_log "Key at $AT s on A0")"
  kept="$(count_log "Unsaved edits kept in data/score.txt.recovery")"
  send_key i
  await "a 'Key at $AT s on A0' record" logged "$dir" "Key at $AT s on A0" $((keys + 1)) &&
    await "the edit kept for recovery" logged "$dir" "Unsaved edits kept in data/score.txt.recovery" $((kept + 1))
}
crash() {
  kill -9 "$PID"
  wait "$PID" 2>/dev/null
}
gone() { if [ -e "$recovery" ]; then echo "data/score.txt.recovery is there"; return 1; fi; echo "no recovery file"; }
announced() {
  await "the start says recovered edits wait" logged "$dir" "Unsaved edits of an earlier run are in data/score.txt.recovery"
}
report() {
  [ "$failures" = 0 ] || { echo "--- editor log"; log_messages "$dir" | tail -n 30; } >&2
  kill -9 "$PID" 2>/dev/null
  rm -rf "$dir"
  finish
}

# 1. An edit kept, then a crash.
start || report
key_kept || report
crash
cmp -s "$dir/original.txt" "$score" || fail "the crash changed the score file"
[ -f "$recovery" ] || { fail "no recovery file after the crash"; report; }
cp "$recovery" "$dir/recovered.txt"
[ "$(diff "$dir/original.txt" "$recovery" | grep -c '^>   13.5 ')" = 1 ] ||
  fail "the recovery file does not hold the new key: $(diff "$dir/original.txt" "$recovery" | head -n 4)"

# 2. Loaded as one undo step; a save takes the recovery file away.
start || report
announced
[ "$(count_log "Unsaved edits kept")" = 0 ] || fail "the recovery file was written over before the choice"
cmp -s "$dir/recovered.txt" "$recovery" || fail "the start changed the recovery file"
send_key ctrl+shift+r
await "the 'Recovered edits loaded' record" logged "$dir" "Recovered edits loaded from data/score.txt.recovery"
send_key ctrl+s
await "the first 'Saved data/score.txt' record" logged "$dir" "Saved data/score.txt" 1
cmp -s "$dir/recovered.txt" "$score" || fail "after loading the recovered edits the saved file is not them"
await "the save takes the recovery file away" gone
send_key ctrl+z
await "the 'Undone' record" logged "$dir" "Undone"
send_key ctrl+z
await "the 'Nothing to undo' record" logged "$dir" "Nothing to undo"
send_key ctrl+s
await "the second 'Saved data/score.txt' record" logged "$dir" "Saved data/score.txt" 2
cmp -s "$dir/original.txt" "$score" || fail "one undo step did not take the recovered edits back to the file's score"
crash

# 3. Deleted at the next start; the second Escape takes a new edit's file away.
start || report
key_kept || report
crash
start || report
announced
send_key ctrl+shift+d
await "the 'Recovered edits deleted' record" logged "$dir" "Recovered edits deleted"
await "Ctrl+Shift+D deletes the recovery file" gone
key_kept || report
[ -f "$recovery" ] || fail "no recovery file for the new edit"
send_key Escape
await "the 'Unsaved score edits' warning" logged "$dir" "Unsaved score edits: Escape again quits"
[ -f "$recovery" ] || fail "the first Escape took the recovery file away"
send_key Escape
wait_exit || fail "the second Escape did not end the editor"
[ "${RC:-x}" = 0 ] || fail "exit status ${RC:-none} after the second Escape, expected 0"
gone >/dev/null || fail "the Escape that quits without the edits left the recovery file"
cmp -s "$dir/original.txt" "$score" || fail "quitting without the edits changed the score file"

# 4. A recovery file that does not read is said and kept, whatever happens.
printf 'channel A0\n  not a key\n' >"$recovery"
cp "$recovery" "$dir/unreadable.txt"
start || report
await "the start says the recovery file does not read" logged "$dir" "The recovery file data/score.txt.recovery does not read; it is kept"
logged "$dir" "data/score.txt.recovery:2:" >/dev/null || fail "no error naming the recovery file's line 2"
send_key i
await "a 'Key at' record" logged "$dir" "Key at $AT s on A0"
await "the warning that new edits are not kept" logged "$dir" "New edits are not kept for recovery"
kill -TERM "$PID"
wait_exit 15 || fail "SIGTERM did not end the editor"
[ "${RC:-x}" = 143 ] || fail "exit status ${RC:-none} after SIGTERM, expected 143"
cmp -s "$dir/unreadable.txt" "$recovery" || fail "the recovery file that does not read was not kept as it was"

report
