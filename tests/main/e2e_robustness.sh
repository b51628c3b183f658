#!/usr/bin/env bash
# The executable end to end when its surroundings fail: a reader of its output that goes
# away, no display or no OpenGL 4.5, and an audio library that would print its own errors.
EXE="$1"
XCLOSE="$2"
source "$(dirname "$0")/e2e_lib.sh"

# nonempty FILE: a condition for await.
nonempty() {
  [ -s "$1" ] && return 0
  echo "$(basename "$1") is empty or missing"
  return 1
}

# 1. A closed pipe: the reader goes away (after one line, or at once); every later write
#    fails. The show must go on and end normally when its window is closed.
for variant in both-streams standard-output; do
  dir="$(make_workdir)"
  (
    cd "$dir" || exit
    if [ "$variant" = both-streams ]; then
      SDL_AUDIODRIVER=dummy "$EXE" 2>&1 | head -n1 >"$dir/first.log"
    else
      # The reader is gone before "Starting NanoVG" is written; the log goes to a file.
      SDL_AUDIODRIVER=dummy "$EXE" 2>"$dir/stderr.log" | true
    fi
    echo "${PIPESTATUS[0]}" >"$dir/rc"
  ) &
  runner=$!
  if [ "$variant" = both-streams ]; then
    await "$variant: a line reached the reader" nonempty "$dir/first.log"
  else
    await "$variant: a log" nonempty "$dir/stderr.log"
  fi
  # The reader has gone; what the program writes from now on goes nowhere. The show on
  # screen comes after the rest of the start-up log and the first frames.
  await "$variant: the show on screen" shown "$dir/shown.png"
  timeout "$T" "$XCLOSE" "$TITLE" || fail "$variant: no window to close (the program died)"
  await "$variant: the program ended" nonempty "$dir/rc"
  wait "$runner"
  rc="$(cat "$dir/rc" 2>/dev/null)"
  [ "$rc" = 0 ] || fail "$variant: exit code ${rc:-none} after its reader went away, expected 0"
  if [ "$variant" = standard-output ]; then
    # The log on standard error goes on after standard output failed.
    grep -q "GlObject dtor" "$dir/stderr.log" || fail "$variant: the log stopped with standard output"
  fi
  rm -rf "$dir"
done

# 2. A start that cannot get a window says why in one Error record (GLFW's reason) and
#    exits with code 1.
check_failed_start() {
  local title="$1" reason="$2"
  shift 2
  local dir
  dir="$(make_workdir)"
  (cd "$dir" && timeout "$T" env "$@" SDL_AUDIODRIVER=dummy "$EXE" >"$dir/stdout.log" 2>"$dir/stderr.log")
  local rc=$?
  [ "$rc" = 1 ] || fail "$title: exit code $rc, expected 1"
  local errors
  errors="$(grep -c "ERROR" "$dir/stderr.log")"
  [ "$errors" = 1 ] || fail "$title: $errors Error records, expected one"
  log_messages "$dir" | grep -qF -- "$reason" || fail "$title: the log does not say \"$reason\""
  rm -rf "$dir"
}
check_failed_start "no display" "GLFW error 0x10008: X11: The DISPLAY environment variable is missing" -u DISPLAY
check_failed_start "a display that does not exist" "GLFW error 0x10008: X11: Failed to open display :4711" DISPLAY=:4711
check_failed_start "no OpenGL 4.5" "GLFW error 0x10007: GLX: Failed to create context" MESA_GL_VERSION_OVERRIDE=3.3

# 3. ALSA's own printer stays quiet: only the program's records reach its standard error.
#    The device name exists nowhere, so ALSA always has an error to print.
alsa_env=(SDL_AUDIODRIVER=alsa AUDIODEV=brimo52_no_such_device)
# Control: the same start of SDL audio without the program does make ALSA print.
timeout "$T" env "${alsa_env[@]}" python3 - 2>"/tmp/e2e_alsa_control.$$" <<'PY'
import ctypes
sdl = ctypes.CDLL("libSDL2-2.0.so.0")
class Spec(ctypes.Structure):
    _fields_ = [("freq", ctypes.c_int), ("format", ctypes.c_uint16), ("channels", ctypes.c_uint8),
                ("silence", ctypes.c_uint8), ("samples", ctypes.c_uint16), ("padding", ctypes.c_uint16),
                ("size", ctypes.c_uint32), ("callback", ctypes.c_void_p), ("userdata", ctypes.c_void_p)]
sdl.SDL_InitSubSystem(0x10)
spec = Spec(44100, 0x8010, 2, 0, 1024, 0, 0, None, None)
sdl.SDL_OpenAudioDevice(None, 0, ctypes.byref(spec), None, 0)
PY
grep -q "^ALSA lib" "/tmp/e2e_alsa_control.$$" || fail "control: ALSA printed nothing, so the check below proves nothing"
rm -f "/tmp/e2e_alsa_control.$$"
dir="$(make_workdir)"
python3 - "$dir/data/sound/track.wav" <<'PY'
import sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(b"\0\0\0\0" * 44100)
PY
start_exe "$dir" "${alsa_env[@]}"
# The soundtrack is opened after start-up, before the first frame of the show.
await "alsa: the show on screen" shown "$dir/shown.png"
timeout "$T" "$XCLOSE" "$TITLE" || fail "alsa: window not found"
wait_exit || fail "alsa: did not exit"
[ "${RC:-x}" = 0 ] || fail "alsa: exit code ${RC:-none}"
if grep -q "ALSA lib" "$dir/stderr.log"; then fail "alsa: ALSA's own text reached the log"; fi
rm -rf "$dir"

finish
