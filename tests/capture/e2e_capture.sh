#!/usr/bin/env bash
# The capture command end to end, under the test display: the streams of a short capture,
# a frame against framerender's picture at the same show time, the sound against the
# soundtrack at the same time, repeatability, refusals before any rendering, and Ctrl-C.
CAPTURE="$(realpath "$1")"
FRAMERENDER="$(realpath "$2")"
PCMLAG="$(realpath "$3")"
set -uo pipefail
REPO="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# A working directory with the repository's shaders and a soundtrack of 12 s of smoothed
# noise: it never repeats, so the sound lines up with the WAV at one lag only.
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/data/sound"
ln -s "$REPO/data/shaders" "$dir/data/shaders"
python3 - "$dir/data/sound/track.wav" <<'PY'
import array, random, sys, wave
rng = random.Random(52)
samples = array.array("h")
left = right = 0.0
for _ in range(12 * 44100):
    left = 0.7 * left + 0.3 * rng.uniform(-1, 1)
    right = 0.7 * right + 0.3 * rng.uniform(-1, 1)
    samples.append(max(-32767, min(32767, int(40000 * left))))
    samples.append(max(-32767, min(32767, int(40000 * right))))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(44100)
    w.writeframes(samples.tobytes())
PY

# capture ARGS...: runs the command in the working directory; sets RC, its standard error
# in $dir/err.log.
capture() {
  (cd "$dir" && exec "$CAPTURE" "$@") >"$dir/out.log" 2>"$dir/err.log"
  RC=$?
}

# probe FILE ENTRIES: one ffprobe value per line.
probe() { ffprobe -v error -count_frames -of default=noprint_wrappers=1:nokey=1 "$@"; }

# near A B TOLERANCE: |A - B| <= TOLERANCE.
near() { python3 -c "import sys; sys.exit(0 if abs($1 - ($2)) <= $3 else 1)"; }

# The soundtrack from WAV time FROM for SECONDS as raw samples.
wav_span() {
  python3 - "$dir/data/sound/track.wav" "$1" "$2" "$3" <<'PY'
import sys, wave
with wave.open(sys.argv[1]) as w:
    w.setpos(int(float(sys.argv[2]) * 44100))
    open(sys.argv[4], "wb").write(w.readframes(int(float(sys.argv[3]) * 44100)))
PY
}

# sound_lines_up VIDEO WAVFROM SECONDS TOLERANCE: the capture's sound, as a player times it
# against the pictures, matches the WAV span: the cross-correlation peaks where the first
# picture is shown, within TOLERANCE samples. (A player starts the first picture at the
# video stream's start time and the decoded sound at the audio stream's; in MP4 both are 0
# and the encoder's priming is cut, in Matroska both streams start after the priming,
# timed in milliseconds.)
sound_lines_up() {
  local video="$1" from="$2" seconds="$3" tolerance="$4" lag corr expected
  ffmpeg -v error -y -i "$video" -vn -f s16le -ac 2 -ar 44100 "$dir/decoded.raw" || { fail "$video: no sound decoded"; return; }
  wav_span "$from" "$seconds" "$dir/wav.raw"
  expected="$(python3 -c "print(round(($(probe -select_streams v -show_entries stream=start_time "$video")
    - $(probe -select_streams a -show_entries stream=start_time "$video")) * 44100))")"
  read -r _ lag _ corr < <("$PCMLAG" "$dir/decoded.raw" "$dir/wav.raw" 2000)
  echo "$(basename "$video"): sound at lag $lag (expected $expected), correlation $corr"
  near "${lag:-99999}" "$expected" "$tolerance" ||
    fail "$video: sound is at lag $lag against the WAV from $from s, expected $expected within $tolerance"
  near "${corr:-0}" 1 0.2 || fail "$video: sound correlates only $corr with the WAV from $from s"
}

# psnr A B: the mean PSNR of two pictures over R, G and B.
psnr() {
  ffmpeg -hide_banner -i "$1" -i "$2" -lavfi psnr -f null - 2>&1 | grep -o 'average:[0-9.inf]*' | cut -d: -f2
}

# 1. A short capture, show time 1 to 3 at 30 fps, 160x90: both streams, 60 frames, 2 s.
capture --size 160x90 --fps 30 --from 1 --to 3 short.mp4
[ "$RC" = 0 ] || fail "short capture exited with $RC: $(tail -n 3 "$dir/err.log")"
video="$dir/short.mp4"
[ "$(probe -select_streams v -show_entries stream=codec_name,pix_fmt,width,height,nb_read_frames "$video" | tr '\n' ' ')" = "h264 160 90 yuv420p 60 " ] ||
  fail "video stream: $(probe -select_streams v -show_entries stream=codec_name,pix_fmt,width,height,nb_read_frames "$video" | tr '\n' ' ')"
[ "$(probe -select_streams a -show_entries stream=codec_name,sample_rate,channels "$video" | tr '\n' ' ')" = "aac 44100 2 " ] ||
  fail "audio stream: $(probe -select_streams a -show_entries stream=codec_name,sample_rate,channels "$video" | tr '\n' ' ')"
duration="$(probe -show_entries format=duration "$video")"
near "${duration:-0}" 2.0 "1/30" || fail "duration $duration, expected 2 s within a frame"
audio="$(probe -select_streams a -show_entries stream=duration "$video")"
near "${audio:-0}" 2.0 "1/30" || fail "sound lasts $audio s, expected 2 s within a frame"
[ -e "$video.part" ] && fail "the temporary file was left behind"
grep -q $'\r' "$dir/err.log" && fail "progress redrawn in place although standard error is a file"
grep -q "^frame 60/60 " "$dir/err.log" || fail "no final progress line"

# 2. Frame 15 is show time 1.5: it matches framerender's picture there (same rate of
# simulation steps), clearly better than its neighbour does.
(cd "$dir" && "$FRAMERENDER" --size 160x90 --rate 30 --out "$dir/frames" 1.5 >/dev/null 2>&1) || fail "framerender failed"
for n in 15 16; do
  ffmpeg -v error -y -i "$video" -vf "select=eq(n\,$n)" -frames:v 1 "$dir/decoded$n.png"
done
match="$(psnr "$dir/frames/frame_001.500.png" "$dir/decoded15.png")"
neighbour="$(psnr "$dir/frames/frame_001.500.png" "$dir/decoded16.png")"
echo "frame 15 against framerender at 1.5: $match dB; frame 16: $neighbour dB"
near "${match:-0}" 100 70 || fail "frame 15 against framerender at 1.5: PSNR $match dB, expected at least 30"
python3 -c "import sys; sys.exit(0 if $match > $neighbour + 5 else 1)" ||
  fail "frame 15 ($match dB) is not clearly closer to show time 1.5 than frame 16 ($neighbour dB)"

# 3. The sound of the span is the WAV from 4 s (show time 1); from the show's start (in
# Matroska) it is the WAV from 0.
sound_lines_up "$video" 4 2 1
capture --size 160x90 --fps 30 --from -3 --to -1 first.mkv
[ "$RC" = 0 ] || fail "Matroska capture exited with $RC"
[ "$(probe -show_entries format=format_name "$dir/first.mkv")" = "matroska,webm" ] || fail "first.mkv is not Matroska"
near "$(probe -select_streams v -show_entries stream=nb_read_frames "$dir/first.mkv")" 60 0 || fail "first.mkv does not hold 60 frames"
sound_lines_up "$dir/first.mkv" 0 2 45

# 4. The same arguments give the same bytes, in both containers.
capture --size 160x90 --fps 30 --from -3 --to -1 again.mkv
cmp -s "$dir/first.mkv" "$dir/again.mkv" || fail "two Matroska captures with the same arguments differ"
capture --size 160x90 --fps 30 --from 1 --to 3 again.mp4
cmp -s "$dir/short.mp4" "$dir/again.mp4" || fail "two MP4 captures with the same arguments differ"

# 5. Refusals: exit 2 with a reason, before any rendering, nothing written, and an
# existing file of that name untouched.
mkdir "$dir/adir.mp4"
while IFS='|' read -r args says; do
  echo keep >"$dir/keep.mp4"
  # shellcheck disable=SC2086
  capture $args
  [ "$RC" = 2 ] || fail "'$args' exited with $RC, expected 2"
  grep -q -- "$says" "$dir/err.log" || fail "'$args' did not say '$says': $(grep capture: "$dir/err.log" | head -n 2)"
  grep -q "^frame " "$dir/err.log" && fail "'$args' rendered before refusing"
  [ "$(cat "$dir/keep.mp4")" = keep ] || fail "'$args' touched keep.mp4"
  ls "$dir" | grep -q '\.part$' && fail "'$args' left a temporary file"
  rm -f "$dir/keep.mkv" "$dir/keep.avi"
done <<'CASES'
--size 4000x4000 keep.mp4|cannot hold
--size 161x90 keep.mp4|must be even
--size big keep.mp4|bad --size big
--fps 0 keep.mp4|bad --fps 0
--fps 29.97 keep.mp4|bad --fps 29.97
--from -4 keep.mp4|bad --from -4
--to 81 keep.mp4|bad --to 81
--from 5 --to 5 keep.mp4|empty span
--from 6 --to 5 keep.mp4|empty span
--quality 52 keep.mp4|bad --quality 52
--quality -1 keep.mp4|bad --quality -1
keep.avi|unknown container
keep|unknown container
--size 160x90 /nonexistent/keep.mp4|cannot write
--size 160x90 adir.mp4|directory
--frobnicate keep.mp4|frobnicate
CASES

# 6. Ctrl-C. Whenever it comes, there is afterwards either no file at all or a complete,
# cleanly decoding one with the frames the command reports, and no temporary file.
# interrupt WHEN SECONDS: SIGINT to a whole-show capture SECONDS after it started
# (WHEN=start) or after its first progress line (WHEN=frames).
interrupt() {
  local when="$1" delay="$2" pid i
  rm -f "$dir/cut.mp4"
  (cd "$dir" && exec "$CAPTURE" --size 160x90 cut.mp4) >/dev/null 2>"$dir/cut.log" &
  pid=$!
  if [ "$when" = frames ]; then
    for ((i = 0; i < 600; i++)); do
      grep -q "^frame 0/" "$dir/cut.log" && break
      sleep 0.1
    done
  fi
  sleep "$delay"
  kill -INT "$pid"
  for ((i = 0; i < 600; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid"
  RC=$?
  [ "$RC" = 130 ] || fail "interrupted capture ($when + $delay s) exited with $RC, expected 130"
  ls "$dir" | grep -q '\.part$' && fail "interrupted capture ($when + $delay s) left a temporary file"
  if [ -e "$dir/cut.mp4" ]; then
    local said frames errors
    said="$(sed -n 's/.*wrote .*: \([0-9]*\) frames.*/\1/p' "$dir/cut.log")"
    frames="$(probe -select_streams v -show_entries stream=nb_read_frames "$dir/cut.mp4")"
    errors="$(ffmpeg -v error -i "$dir/cut.mp4" -f null - 2>&1)"
    [ -n "$said" ] && [ "$frames" = "$said" ] || fail "interrupted capture holds $frames frames, reported '$said'"
    [ -z "$errors" ] || fail "interrupted capture does not decode cleanly: $errors"
    near "$(probe -select_streams a -show_entries stream=duration "$dir/cut.mp4")" "${frames:-0}/60" "1/30" ||
      fail "the sound of the interrupted capture does not end with its pictures"
    CUT=yes
  else
    CUT=no
  fi
}
interrupt frames 3
[ "$CUT" = yes ] || fail "a capture interrupted after its first frames left no file"
for delay in 0 0.5 1.5; do interrupt start "$delay"; done

[ "$failures" = 0 ] || exit 1
echo "capture end to end: all checks passed"
