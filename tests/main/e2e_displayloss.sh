#!/usr/bin/env bash
# The display server goes away under a running program: each executable, on a private X
# server that is then killed, ends by itself with status 1 (not by a signal, no core) and
# says why on standard error.
#   e2e_displayloss.sh PLAYER EDITOR
source "$(dirname "$0")/e2e_lib.sh"

# A display number no server uses.
free_display() {
  local n
  for n in $(seq 87 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { echo "$n"; return 0; }
  done
  return 1
}

# has_window DISPLAY: the server shows a top-level window of the program.
has_window() {
  local n
  n="$(timeout "$T" env DISPLAY="$1" xdotool search --name "^Brimo52 - Korvel12" 2>/dev/null | wc -l)"
  echo "$n window(s)"
  [ "$n" -ge 1 ]
}

for EXE in "$(realpath "$1")" "$(realpath "$2")"; do
  name="$(basename "$EXE")"
  n="$(free_display)" || { fail "no free display number"; continue; }
  Xvfb ":$n" -noreset -screen 0 1280x720x24 >/dev/null 2>&1 &
  xvfb=$!
  await "$name: the private X server :$n is up" timeout "$T" env DISPLAY=":$n" xdotool getdisplaygeometry ||
    { kill "$xvfb"; continue; }
  dir="$(make_workdir)"
  start_exe "$dir" DISPLAY=":$n" SDL_AUDIODRIVER=dummy
  await "$name: its window" has_window ":$n"
  # Drawing for a while, then the server is gone.
  ready=" - update"
  [ "$name" = brimo52-edit ] && ready="Ready at"
  await "$name: start-up finished" logged "$dir" "$ready"
  kill -9 "$xvfb"
  wait "$xvfb" 2>/dev/null
  wait_exit || fail "$name: still running $AWAIT_SECONDS s after its display went away"
  [ "${RC:-x}" = 1 ] || fail "$name: exit status ${RC:-none} after its display went away, expected 1 (above 128: killed by a signal)"
  log_messages "$dir" | grep -F -- "The display server went away (:$n)" >/dev/null ||
    fail "$name: standard error does not say the display server went away"
  grep -q "ERROR" "$dir/stderr.log" || fail "$name: the message is no Error record"
  ls "$dir"/core* >/dev/null 2>&1 && fail "$name: left a core file"
  [ "$failures" -eq 0 ] || { echo "--- $name log" >&2; tail -n 20 "$dir/stderr.log" >&2; }
  rm -rf "$dir" "/tmp/.X$n-lock" "/tmp/.X11-unix/X$n"
done
finish
