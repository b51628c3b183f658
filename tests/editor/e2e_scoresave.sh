#!/usr/bin/env bash
# Saving the score in the editor end to end, on a scratch copy of data/score.txt in a
# 640x360 window paused at 12 s: Ctrl+S never loses bytes it did not read. One way per run
# (the second argument):
#   lost      1. The author adds lines to the file with a typo: the box shows the error, and
#                Ctrl+S without an edit writes nothing and warns; the second Ctrl+S keeps the
#                author's bytes in data/score.txt.bak and writes the editor's score.
#             2. An edit in the editor, then an outside save of the file: Ctrl+S warns that
#                it changed on disk; the second writes, keeping the outside bytes as the backup.
#             3. The file deleted, then renamed away: the editor says it is gone, and Ctrl+S
#                writes it anew (the renamed file untouched).
#   diskfull  The editor runs with a file size limit below the score's size: an edit, then
#             Ctrl+S fails saying why, the old file and no temporary file stay, and the edit
#             stays unsaved (Escape only warns).
#   readonly  The data folder is mounted read-only (a private mount namespace, so that it
#             holds for root too): the same as diskfull. Without a way to mount, the test
#             is skipped, saying why.
EXE="$(realpath "$1")"
MODE="${2:-}"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
W=640
H=360
# A part of the error box's red left stripe (see e2e_scorefile.sh).
STRIPE=2x30+9+285
# Exit status that ctest counts as a skipped test.
SKIPPED=77

dir="$(make_workdir)"
# A soundtrack: the editor shows a missing one in the error box this test reads.
silent_soundtrack "$dir"
cp --remove-destination "$REPO/data/score.txt" "$dir/data/score.txt"
score="$dir/data/score.txt"
backup="$score.bak"
[ -f "$score" ] && [ ! -L "$score" ] || { echo "FAIL: no copy of the score in the working directory" >&2; exit 1; }
cp "$score" "$dir/original.txt"

count_log() { log_messages "$dir" | grep -cF -- "$1"; }
# box NAME: a new screenshot NAME shows the error box.
box() { snap "$dir/$1.png" "$win" && error_box "$dir/$1.png" "$STRIPE"; }
# no_box NAME: a new screenshot NAME reads and shows no error box.
no_box() { snap "$dir/$1.png" "$win" && no_error_box "$dir/$1.png" "$STRIPE"; }
# Files beside the score other than itself and its backup (a temporary file left behind).
strays() { find "$dir/data" -maxdepth 1 -name 'score.txt?*' ! -name score.txt.bak -printf '%f\n'; }
# press_save N: Ctrl+S, and the N-th save record (Saved or Not saved) logged.
press_save() {
  local saves
  saves=$(($(count_log "Saved data/score.txt") + $(count_log "Not saved: ")))
  send_key ctrl+s
  await "a record of save $((saves + 1))" saved_or_not $((saves + 1))
}
saved_or_not() {
  local n=$(($(count_log "Saved data/score.txt") + $(count_log "Not saved: ")))
  echo "$n save record(s)"
  [ "$n" -ge "$1" ]
}
# edit: a key at the playhead on lane A0 (the track view shown): an unsaved edit.
edit() {
  local keys
  keys="$(count_log "Key at ")"
  send_key i
  await "a 'Key at' record" logged "$dir" "Key at " $((keys + 1))
}
# started: waits for the editor's start-up (PID set) and finds its window.
started() {
  await "the 'Ready at 12 s, paused' record" logged "$dir" "Ready at 12 s, paused" || { cat "$dir/stderr.log" >&2; finish; exit 1; }
  win="$(window_id)"
  await "no error box at start-up" no_box start
  send_key t
}
EXE_ARGS=(--size "${W}x${H}" --at 12)
# No soundtrack in the working directory: the timer is the clock.
run_editor() {
  (cd "$dir" && exec env SDL_AUDIODRIVER=dummy "$EXE" "${EXE_ARGS[@]}" >"$dir/stdout.log" 2>"$dir/stderr.log") &
  PID=$!
}

# fails_to_save WHY: an edit, then Ctrl+S fails with WHY in the box and the log; the file
# and its folder are as they were, the edit stays unsaved: Escape only warns; a second
# Escape quits without it.
fails_to_save() {
  edit
  press_save
  await "the 'Not saved' record naming '$1'" logged "$dir" "Not saved: cannot save data/score.txt: "
  log_messages "$dir" | grep -F "Not saved: " | grep -qF -- "$1" ||
    fail "the save's failure does not say '$1': $(log_messages "$dir" | grep -F "Not saved: " | head -n1)"
  log_messages "$dir" | grep -F "Not saved: " | grep -qF "the edits stay unsaved" || fail "the failure does not say the edits stay unsaved"
  [ "$(count_log "Saved data/score.txt")" = 0 ] || fail "a save was taken as done"
  await "the error box says why" box failed
  timeout "$T" cmp "$dir/original.txt" "$score" || fail "the failed save changed the file"
  [ -z "$(strays)" ] || fail "a failed save left files beside the score: $(strays)"
  [ ! -e "$backup" ] || fail "a backup of a file the editor had read"
  send_key Escape
  await "Escape warns of the unsaved edit" logged "$dir" "Unsaved score edits"
  kill -0 "$PID" 2>/dev/null || fail "the editor quit with the edit unsaved"
  send_key Escape
  wait_exit || fail "the editor did not exit on the second Escape"
  timeout "$T" cmp "$dir/original.txt" "$score" || fail "quitting changed the file"
}

case "$MODE" in
lost)
  run_editor
  started

  # 1. The author's new lines, saved by a text editor with a typo in one of them: keys of
  # the last channel, B11, which has none.
  tail -n1 "$dir/original.txt" | grep -q '^channel B11' || { fail "the score does not end with channel B11"; finish; exit 1; }
  { cat "$dir/original.txt"; printf '  # the author'"'"'s new lines\n  20 0.5 linaer\n  30 1 step\n'; } >"$dir/authored.txt"
  cp "$dir/authored.txt" "$score.new" && mv "$score.new" "$score"
  await "the typo's error record" logged "$dir" "unknown interpolation 'linaer'"
  await "the error box" box broken
  press_save
  await "the warning that the file has errors" logged "$dir" "Not saved: data/score.txt has errors"
  log_messages "$dir" | grep -F "Not saved: data/score.txt has errors" | grep -qF "Ctrl+S again writes over it, keeping what it holds in data/score.txt.bak" ||
    fail "the warning does not say what a second Ctrl+S does: $(log_messages "$dir" | grep -F "Not saved: " | tail -n1)"
  timeout "$T" cmp "$dir/authored.txt" "$score" || fail "the first Ctrl+S wrote over the author's lines"
  [ ! -e "$backup" ] && [ -z "$(strays)" ] || fail "the first Ctrl+S left files beside the score: $(ls "$dir/data")"
  await "the error box after the warning" box warned
  press_save
  await "the save keeping a backup" logged "$dir" "Saved data/score.txt; the bytes it replaced are kept in data/score.txt.bak"
  timeout "$T" cmp "$dir/authored.txt" "$backup" || fail "the backup does not hold the author's bytes"
  timeout "$T" cmp "$dir/original.txt" "$score" || fail "the file does not hold the editor's score after the second Ctrl+S"
  [ -z "$(strays)" ] || fail "files left beside the score: $(strays)"
  # The box now only says where the backup is.
  await "the box saying where the backup is" box backed-up

  # 2. An edit in the editor, then the file saved from outside with another good score.
  edit
  sed 's/^channel A1 "exposure".*/&  # an outside note/' "$dir/original.txt" >"$dir/outside.txt"
  cmp -s "$dir/outside.txt" "$dir/original.txt" && fail "the outside edit changed nothing"
  cp "$dir/outside.txt" "$score.new" && mv "$score.new" "$score"
  await "the 'changed on disk' record" logged "$dir" "The score file changed on disk; the unsaved edits are kept"
  press_save
  await "the warning that the file changed" logged "$dir" "Not saved: data/score.txt changed on disk since the editor read it"
  timeout "$T" cmp "$dir/outside.txt" "$score" || fail "the first Ctrl+S wrote over the outside edit"
  timeout "$T" cmp "$dir/authored.txt" "$backup" || fail "the first Ctrl+S replaced the backup"
  await "the error box after the warning" box changed
  press_save
  await "the second save keeping a backup" logged "$dir" "Saved data/score.txt; the bytes it replaced are kept in data/score.txt.bak" 2
  timeout "$T" cmp "$dir/outside.txt" "$backup" || fail "the backup does not hold the outside bytes"
  cmp -s "$dir/original.txt" "$score" || cmp -s "$dir/outside.txt" "$score" && fail "the file does not hold the edit after the second Ctrl+S"
  grep -qF "# an outside note" "$score" && fail "the file holds the outside note, not the editor's score"
  [ "$(count_log "The score file changed on disk")" = 1 ] || fail "the editor took its own save for a change on disk"

  # 3. The file deleted: the editor says so; Ctrl+S writes it anew.
  cp "$score" "$dir/saved.txt"
  rm "$score"
  await "the 'gone' record" logged "$dir" "data/score.txt: the score file is gone (deleted or renamed away)"
  await "the error box saying the file is gone" box gone
  press_save
  await "the save writing the file anew" logged "$dir" "Saved data/score.txt: the file was gone (deleted or renamed away), so it was written anew"
  timeout "$T" cmp "$dir/saved.txt" "$score" || fail "the file written anew does not hold the editor's score"
  # Renamed away, with an edit made meanwhile: the same, and the renamed file is untouched.
  mv "$score" "$dir/renamed.txt"
  await "the second 'gone' record" logged "$dir" "the score file is gone (deleted or renamed away)" 2
  edit
  press_save
  await "the second save writing the file anew" logged "$dir" "so it was written anew" 2
  timeout "$T" cmp "$dir/saved.txt" "$dir/renamed.txt" || fail "the save changed the file renamed away"
  cmp -s "$dir/saved.txt" "$score" && fail "the file written anew lacks the edit"
  [ -z "$(strays)" ] || fail "files left beside the score: $(strays)"
  send_key Escape
  wait_exit || fail "the editor did not exit on Escape"
  [ "${RC:-x}" = 0 ] || fail "exit code ${RC:-none}, expected 0"
  ;;
diskfull)
  # The score (several KB) is larger than the limit of 1 KB: the temporary file's write
  # fails with EFBIG (SIGXFSZ ignored, as the shell leaves it for the program it starts).
  [ "$(stat -c %s "$score")" -gt 1024 ] || { echo "FAIL: the score is too small for the limit" >&2; exit 1; }
  # The log goes through pipes, which no file size limit reaches.
  (cd "$dir" && exec env SDL_AUDIODRIVER=dummy bash -c 'trap "" XFSZ; ulimit -f 1; exec "$0" "$@"' "$EXE" "${EXE_ARGS[@]}") \
    > >(cat >"$dir/stdout.log") 2> >(cat >"$dir/stderr.log") &
  PID=$!
  started
  fails_to_save "File too large"
  ;;
readonly)
  # A read-only bind mount of the data folder in a mount namespace of the editor's own:
  # root cannot write through it either. First a probe of the same steps.
  probe="$(unshare -m --propagation private sh -c \
    'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && ! touch "$1/probe" 2>/dev/null && echo ok' sh "$dir/data" 2>&1)"
  if [ "$probe" != ok ]; then
    echo "SKIP: cannot mount the data folder read-only in a private mount namespace (unshare -m, mount --bind): ${probe:-no output}" >&2
    rm -rf "$dir"
    exit "$SKIPPED"
  fi
  (cd "$dir" && exec env SDL_AUDIODRIVER=dummy unshare -m --propagation private sh -c \
    'mount --bind data data && mount -o remount,bind,ro data && exec "$0" "$@"' "$EXE" "${EXE_ARGS[@]}" \
    >"$dir/stdout.log" 2>"$dir/stderr.log") &
  PID=$!
  started
  fails_to_save "Read-only file system"
  ;;
*)
  echo "usage: $0 EXECUTABLE lost|diskfull|readonly" >&2
  exit 2
  ;;
esac

[ "$failures" -eq 0 ] || { echo "--- editor log" >&2; log_messages "$dir" | tail -40 >&2; }
rm -rf "$dir"
finish
