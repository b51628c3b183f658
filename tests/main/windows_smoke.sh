#!/usr/bin/env bash
# The Windows build under wine, on the current X display (Mesa's llvmpipe behind wine's
# WGL, ALSA's file plugin as the sound card):
# - windows_check.exe: the wave-out soundtrack stream opens, plays, pauses and seeks, and
#   its samples reach the sound card;
# - windows_sound_check.exe (beside CHECK_EXE): the sound libraries the build compiles
#   decode WAV in its codings, FLAC, Ogg Vorbis, Opus and MP3 files that ffmpeg makes here
#   from one test tone, resample one and find onsets and tempo in click tracks;
# - brimo52.exe, started from another directory, finds the data folder beside it, logs
#   OpenGL 4.5, takes its label font from its own data folder (the Windows fonts folder of
#   a fresh wine prefix is empty), plays its soundtrack,
#   shows pictures after the pre-roll and exits 0 on Escape; without data it fails at
#   once naming both places it looked;
# - brimo52-edit.exe, required when the build tree made it (beside CHECK_EXE), starts
#   paused and exits 0 on Escape.
#
#   windows_smoke.sh FOLDER CHECK_EXE
#     FOLDER: the installed Windows folder (brimo52.exe and data/)
#     CHECK_EXE: windows_check.exe from the Windows build tree
FOLDER="$(cd "$1" && pwd)"
CHECK_EXE="$2"
source "$(dirname "$0")/e2e_lib.sh"

wine_cmd="$(command -v wine64 || true)"
[ -n "$wine_cmd" ] || wine_cmd=/usr/lib/wine/wine64
[ -x "$wine_cmd" ] || { fail "wine64 is not installed"; finish; }
[ -f "$FOLDER/brimo52.exe" ] || { fail "no brimo52.exe in $FOLDER"; finish; }
[ -f "$CHECK_EXE" ] || { fail "no $CHECK_EXE"; finish; }
SOUND_EXE="$(dirname "$CHECK_EXE")/windows_sound_check.exe"
[ -f "$SOUND_EXE" ] || { fail "no $SOUND_EXE"; finish; }
command -v ffmpeg >/dev/null || { fail "ffmpeg is not installed (scripts/install-deps.sh)"; finish; }

work="$(mktemp -d)"
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
  wineserver -k 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh prefix. Wine draws its own dialogs with fonts it keeps elsewhere, so its Windows
# fonts folder stays empty: the programs' text must come from the font they ship in data/.
timeout 300 "$wine_cmd" wineboot -i >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "wineboot failed"; finish; }

# The sound card: what wine plays goes to $work/played.raw, at no real pace.
export HOME="$work/home"
mkdir -p "$HOME"
cat >"$HOME/.asoundrc" <<ALSA
pcm.!default {
  type file
  slave.pcm "null"
  file "$work/played.raw"
  format "raw"
}
ALSA

# played_contains WAV SECONDS: whether a tenth of a second of WAV from SECONDS on is in
# what the sound card played, verbatim.
played_contains() {
  python3 - "$1" "$2" "$work/played.raw" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as w:
    w.readframes(int(float(sys.argv[2]) * w.getframerate()))
    pcm = w.readframes(w.getframerate() // 10)
try:
    played = open(sys.argv[3], "rb").read()
except OSError:
    sys.exit(1)
sys.exit(0 if len(pcm) > 0 and pcm in played else 1)
PY
}

# wine_start EXE DIR: runs EXE under wine from the working directory /tmp, its standard
# error in DIR/stderr.log and standard output in DIR/stdout.log; sets PID.
wine_start() {
  (cd /tmp && exec "$wine_cmd" "$1" >"$2/stdout.log" 2>"$2/stderr.log") &
  PID=$!
}

# 1. The wave-out stream.
mkdir -p "$work/check"
rm -f "$work/played.raw"
timeout 120 "$wine_cmd" "$CHECK_EXE" "Z:${work//\//\\}\\check" >&2 || fail "windows_check failed"
played_contains "$work/check/pattern.wav" 0 || fail "the stream's samples did not reach the sound card"

# 2. The sound libraries, on files in every coding the check reads, made from its test tone
# (windows_sound_check.cpp says what it is and how each file is compared with it).
sound="$work/sound"
mkdir -p "$sound"
tone='aevalsrc=0.5*sin(2*PI*440*t)|0.25*sin(2*PI*1000*t):s=44100:d=2'
make_sound() {  # make_sound FILE FFMPEG_OUTPUT_OPTIONS...
  local file="$1"
  shift
  ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i "$tone" "$@" "$sound/$file" || fail "ffmpeg could not make $file"
}
make_sound pcm_u8.wav -c:a pcm_u8
make_sound pcm_s16.wav -c:a pcm_s16le
make_sound pcm_s24.wav -c:a pcm_s24le
make_sound pcm_s32.wav -c:a pcm_s32le
make_sound pcm_f32.wav -c:a pcm_f32le
make_sound pcm_f64.wav -c:a pcm_f64le
make_sound ulaw.wav -c:a pcm_mulaw
make_sound alaw.wav -c:a pcm_alaw
make_sound ima_adpcm.wav -c:a adpcm_ima_wav
make_sound ms_adpcm.wav -c:a adpcm_ms
make_sound gsm.wav -af "pan=mono|c0=c0" -ar 8000 -c:a libgsm_ms
make_sound tone.flac -c:a flac -sample_fmt s16
make_sound tone.ogg -c:a libvorbis -q:a 5
make_sound tone.opus -ar 48000 -c:a libopus -b:a 128k
make_sound tone.mp3 -c:a libmp3lame -b:a 192k
timeout 120 "$wine_cmd" "$SOUND_EXE" "Z:${sound//\//\\}" >&2 || fail "windows_sound_check failed"

# 3. The show.
rm -f "$work/played.raw"
dir="$work/show"
mkdir -p "$dir"
wine_start "$FOLDER/brimo52.exe" "$dir"
await "start-up finished (the ' - update' record)" logged "$dir" " - update"
log_messages "$dir" | grep -qx "Running over OpenGL 4\.[5-9]" || fail "no \"Running over OpenGL 4.5\" in the log"
log_messages "$dir" | grep -F 'Label font: data\fonts\DejaVuSans.ttf' >/dev/null || fail "the label font is not the one shipped in data\\fonts"
grep "ERROR\|Unable to compile\|Unable to link\|not found" "$dir/stderr.log" >&2 && fail "problems in the start-up log"
# Past the pre-roll and its blackout the picture shows the show.
await "the show on screen after the pre-roll" shown "$dir/shown.png"
send_key Escape
wait_exit || fail "Escape did not end the program"
[ "${RC:-x}" = 0 ] || fail "exit code after Escape was ${RC:-none}"
[ "$(head -n1 "$dir/stdout.log" | tr -d '\r')" = "Starting NanoVG" ] || fail "Starting NanoVG missing on standard output"
played_contains "$FOLDER/data/sound/track.wav" 1 || fail "the soundtrack did not reach the sound card"

# 4. The editor, required when the build made it: it starts paused, so the picture stands
# still. Its time display, along the window's top edge, shows the frame time, which changes
# with every frame; the comparison leaves that strip out.
if [ -f "$(dirname "$CHECK_EXE")/brimo52-edit.exe" ] && [ ! -f "$FOLDER/brimo52-edit.exe" ]; then
  fail "the build made brimo52-edit.exe, the folder does not hold it"
elif [ ! -f "$FOLDER/brimo52-edit.exe" ]; then
  echo "editor: not checked, this build does not make it"
else
  dir="$work/editor"
  mkdir -p "$dir"
  wine_start "$FOLDER/brimo52-edit.exe" "$dir"
  TITLE="$TITLE - editor"
  await "editor: start-up finished" logged "$dir" "Ready at"
  log_messages "$dir" | grep -q "^Ready at .*, paused$" || fail "editor: not ready paused"
  # Its readout, lane names and error box are text: they need the shipped font too.
  log_messages "$dir" | grep -F 'Label font: data\fonts\DejaVuSans.ttf' >/dev/null || fail "editor: the label font is not the one shipped in data\\fonts"
  window="$(window_id)"
  await "editor: the picture holds still (it starts paused)" still "$dir/still.png" "$window" 10000x10000+0+40
  shown "$dir/still.png" "$window" >/dev/null || fail "editor: the picture is black"
  send_key Escape
  wait_exit || fail "editor: Escape did not end it"
  [ "${RC:-x}" = 0 ] || fail "editor: exit code after Escape was ${RC:-none}"
fi

# 5. No data beside the executable nor in the working directory.
bare="$work/bare"
mkdir -p "$bare"
cp "$FOLDER/brimo52.exe" "$bare/"
wine_start "$bare/brimo52.exe" "$bare"
wait_exit || fail "without data the program did not end"
[ "${RC:-x}" = 1 ] || fail "without data the exit code was ${RC:-none}, expected 1"
[ "$(grep -c "ERROR" "$bare/stderr.log")" = 1 ] || fail "without data there should be one Error record: $(cat "$bare/stderr.log")"
grep -qiF 'bare\data\shaders' "$bare/stderr.log" || fail "the error does not name the place beside the executable"
grep -qiF 'tmp\data\shaders' "$bare/stderr.log" || fail "the error does not name the working directory's place"
[ ! -s "$bare/stdout.log" ] || fail "something was written to standard output without data"

finish
