#!/usr/bin/env bash
# The executable end to end: start-up log, frames, closing the window, no display,
# and the soundtrack reaching the audio device (SDL's disk driver captures it).
EXE="$1"
XCLOSE="$2"
source "$(dirname "$0")/e2e_lib.sh"

# A short stereo 16-bit WAV with a recognisable pattern.
write_wav() {
  python3 - "$1" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    frames = b"".join(struct.pack("<hh", int(8000 * math.sin(i * 0.05)), int(-8000 * math.sin(i * 0.05)))
                      for i in range(44100))
    w.writeframes(frames)
PY
}

# played_start WAV: the first tenth of a second of WAV appears verbatim in what the audio
# device played.
played_start() {
  python3 - "$1" "$dir/audio.raw" <<'PY'
import os, sys, wave
with wave.open(sys.argv[1]) as w:
    pcm = w.readframes(w.getnframes())
played = open(sys.argv[2], "rb").read() if os.path.exists(sys.argv[2]) else b""
print(f"{len(played)} bytes played")
sys.exit(0 if pcm[:17640] in played else 1)
PY
}

# 1. Start-up, frames, close request -> exit 0, with the soundtrack captured.
dir="$(make_workdir)"
write_wav "$dir/data/sound/track.wav"
start_exe "$dir" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw"
await "start-up finished (the ' - update' record)" logged "$dir" " - update"
await "the soundtrack's start reached the audio device" played_start "$dir/data/sound/track.wav"
timeout "$T" "$XCLOSE" "$TITLE" || fail "window not found to close"
wait_exit || fail "did not exit after its window was closed"
[ "${RC:-x}" = 0 ] || fail "exit code after close was ${RC:-none}, expected 0"
grep -qE "INFO.*Running over OpenGL [4-9]\.[0-9]+" "$dir/stderr.log" || fail "version line missing"
[ "$(head -n1 "$dir/stdout.log")" = "Starting NanoVG" ] || fail "Starting NanoVG missing on standard output"
played_start "$dir/data/sound/track.wav" >/dev/null || fail "soundtrack samples did not reach the audio device"
rm -rf "$dir"

# 2. No soundtrack file, or one that is not a usable WAV: runs silently, exit 0.
for variant in missing empty truncated text; do
  dir="$(make_workdir)"
  case "$variant" in
    empty) : >"$dir/data/sound/track.wav" ;;
    truncated) write_wav "$dir/data/sound/full.wav"; head -c 30 "$dir/data/sound/full.wav" >"$dir/data/sound/track.wav" ;;
    text) echo "not a wave file" >"$dir/data/sound/track.wav" ;;
  esac
  start_exe "$dir" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw"
  # The soundtrack is tried after start-up, before the first frame of the show.
  await "$variant: start-up finished" logged "$dir" " - update"
  await "$variant: the show on screen" shown "$dir/shown.png"
  kill -0 "$PID" 2>/dev/null || fail "$variant: the program died"
  timeout "$T" "$XCLOSE" "$TITLE" || fail "$variant: window not found"
  wait_exit || fail "$variant: did not exit"
  [ "${RC:-x}" = 0 ] || fail "$variant: exit code ${RC:-none}"
  [ ! -s "$dir/audio.raw" ] || fail "$variant: something was played"
  rm -rf "$dir"
done

# 3. No display: exit code 1 and no sound started.
dir="$(make_workdir)"
write_wav "$dir/data/sound/track.wav"
(cd "$dir" && timeout "$T" env -u DISPLAY SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" "$EXE" >/dev/null 2>&1)
rc=$?
[ "$rc" = 1 ] || fail "without a display the exit code was $rc, expected 1"
[ ! -e "$dir/audio.raw" ] || fail "sound started without a display"

# 4. No OpenGL 4.5 core context: exit code 1 and no sound started.
(cd "$dir" && timeout "$T" env MESA_GL_VERSION_OVERRIDE=3.3 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" "$EXE" >/dev/null 2>&1)
rc=$?
[ "$rc" = 1 ] || fail "without OpenGL 4.5 the exit code was $rc, expected 1"
[ ! -e "$dir/audio.raw" ] || fail "sound started without OpenGL 4.5"
rm -rf "$dir"

finish
