#!/usr/bin/env bash
# Ctrl+C (SIGINT) and `kill` (SIGTERM) end the editor, with the shells' exit statuses 130 and
# 143, within a few seconds, each in three situations:
#  1. ready, nothing edited: it logs the stop, ends, and leaves no recovery file;
#  2. with an unsaved edit made just before (well inside the 2 s the editor waits before it
#     keeps edits for recovery): the signal is a close request that asks nothing: the edit
#     is in data/score.txt.recovery when it has ended, and the score file is untouched;
#  3. while it starts, in the middle of its shader builds (the driver's shader cache off, so
#     that they take seconds): it ends at once, before any frame.
# The editor runs as a background job of this script, which inherits SIGINT ignored: it
# takes it all the same.
EXE="$(realpath "$1")"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
# Seconds a signalled editor may take to end: many frames, yet far less than it would run.
STOP_SECONDS=15

# start DIR [ENV=VALUE...]: the editor in DIR, silent, paused at 13.5 s. A simple command
# in the background, so that it inherits SIGINT ignored (a subshell would not).
start() {
  local dir="$1"
  shift
  env -C "$dir" SDL_AUDIODRIVER=dummy "$@" "$EXE" --at 13.5 >"$dir/stdout.log" 2>"$dir/stderr.log" &
  PID=$!
}

# A working directory with a copy of the score the editor may write.
workdir() {
  local dir
  dir="$(make_workdir)"
  cp --remove-destination "$REPO/data/score.txt" "$dir/data/score.txt"
  echo "$dir"
}

# stopped WHAT SIGNAL STATUS: sends SIGNAL to the editor and checks it ends with STATUS.
stopped() {
  kill -s "$2" "$PID"
  wait_exit "$STOP_SECONDS" || { fail "$1: still running $STOP_SECONDS s after SIG$2"; return 1; }
  [ "${RC:-x}" = "$3" ] || fail "$1: exit status ${RC:-none} after SIG$2, expected $3"
}

for signal in INT TERM; do
  case "$signal" in
    INT) status=130 said="Interrupted: the editor stops" ;;
    TERM) status=143 said="Terminated: the editor stops" ;;
  esac

  # 1. Ready, nothing edited.
  dir="$(workdir)"
  start "$dir"
  if await "SIG$signal when ready: the 'Ready at 13.5 s' record" logged "$dir" "Ready at 13.5 s, paused"; then
    stopped "SIG$signal when ready" "$signal" "$status"
    logged "$dir" "$said" >/dev/null || fail "SIG$signal when ready: no '$said' record"
    [ ! -e "$dir/data/score.txt.recovery" ] || fail "SIG$signal when ready: a recovery file without edits"
  fi
  [ "$failures" = 0 ] || { echo "--- log"; log_messages "$dir" | tail -n 20; } >&2
  kill -9 "$PID" 2>/dev/null
  rm -rf "$dir"

  # 2. An unsaved edit: a key on lane A0 at the playhead (I), then at once the signal.
  dir="$(workdir)"
  cp "$dir/data/score.txt" "$dir/original.txt"
  start "$dir"
  if await "SIG$signal with an edit: the 'Ready at 13.5 s' record" logged "$dir" "Ready at 13.5 s, paused"; then
    send_key i
    if await "SIG$signal with an edit: the 'Key at 13.5 s on A0' record" logged "$dir" "Key at 13.5 s on A0"; then
      stopped "SIG$signal with an edit" "$signal" "$status"
      recovery="$dir/data/score.txt.recovery"
      if [ ! -f "$recovery" ]; then
        fail "SIG$signal with an edit: no recovery file"
      else
        # The score with one key line more, on A0 at 13.5 s.
        changes="$(diff "$dir/original.txt" "$recovery" | grep -E '^[<>]')"
        [ "$(grep -c . <<<"$changes")" = 1 ] && [[ "$changes" == ">   13.5 "* ]] ||
          fail "SIG$signal with an edit: the recovery file is not the score with the new key: $changes"
        awk '/^channel /{c=$2} c=="A0" && $1=="13.5"{f=1} END{exit !f}' "$recovery" ||
          fail "SIG$signal with an edit: the new key is not on A0"
      fi
      cmp -s "$dir/original.txt" "$dir/data/score.txt" || fail "SIG$signal with an edit: the score file changed"
    fi
  fi
  [ "$failures" = 0 ] || { echo "--- log"; log_messages "$dir" | tail -n 20; } >&2
  kill -9 "$PID" 2>/dev/null
  rm -rf "$dir"

  # 3. Starting: the signal comes as the shaders start building.
  dir="$(workdir)"
  start "$dir" MESA_SHADER_CACHE_DISABLE=true
  if await "SIG$signal while starting: the 'Loading shaders...' record" logged "$dir" "Loading shaders..."; then
    stopped "SIG$signal while starting" "$signal" "$status"
    # It ended where it was, before its frame loop.
    log_messages "$dir" | grep -qF -- "$said" && fail "SIG$signal while starting: the start-up was not cut short"
    log_messages "$dir" | grep -qF -- "Ready at" && fail "SIG$signal while starting: it got ready first"
  fi
  [ "$failures" = 0 ] || { echo "--- log"; log_messages "$dir" | tail -n 20; } >&2
  kill -9 "$PID" 2>/dev/null
  rm -rf "$dir"
done
finish
