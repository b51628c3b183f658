#!/usr/bin/env bash
# The editor's music end to end, captured by SDL's disk audio driver: the soundtrack is a
# fixture whose every frame names its own place in the file, so the capture shows which
# sample was played when. Checks: the first play from show time 0 starts at WAV 3 s; a
# pause is silence and the resume continues from where the sound stopped; F6 starts again
# at WAV 3 s and Home at WAV 0; a beat seek lands on its sample; a loop jumps back
# seamlessly from its end to its start.
EXE="$(realpath "$1")"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
RATE=8000

dir="$(make_workdir)"
# Frame i: left 1 + (i mod 16384), right -(1 + i div 16384); never 0 0, so silence is exact
# zeros and a frame scaled by a fade does not decode into its neighbour's place.
python3 - "$dir/data/sound/track.wav" "$RATE" <<'PY'
import array, sys, wave
rate = int(sys.argv[2])
frames = array.array("h")
for i in range(86 * rate):
    frames.append(1 + i % 16384)
    frames.append(-(1 + i // 16384))
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2); w.setsampwidth(2); w.setframerate(rate)
    w.writeframes(frames.tobytes())
PY

(cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" "$EXE" --size 640x400 \
  >"$dir/stdout.log" 2>"$dir/stderr.log") &
PID=$!
await "the 'Ready at 0 s, paused' record" logged "$dir" "Ready at 0 s, paused"
seeks() { log_messages "$dir" | grep -c "^Seek to "; }
# heard FROM SECONDS sound|silence: the device has taken SECONDS of sound (frames that are
# not 0 0) or of silence since it had taken FROM bytes. The disk driver takes frames at
# real-time pace, so the capture measures how long the music played or stayed silent,
# however slow the frames are.
captured() { stat -c %s "$dir/audio.raw" 2>/dev/null || echo 0; }
heard() {
  python3 - "$dir/audio.raw" "$1" "$2" "$3" "$RATE" <<'PY'
import array, sys
path, start, seconds, kind, rate = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4], int(sys.argv[5])
with open(path, "rb") as f:
    f.seek(start)
    data = f.read()
data = array.array("h", data[:len(data) // 4 * 4])
silent = sum(1 for k in range(0, len(data), 2) if data[k] == 0 and data[k + 1] == 0)
n = silent if kind == "silence" else len(data) // 2 - silent
print(f"{n / rate:.2f} s of {kind} since the key")
sys.exit(0 if n >= seconds * rate else 1)
PY
}
# play SECONDS: Space, the record of it, and the music for that long; then Space, the
# record of the pause, and a second of silence.
plays=0
play() {
  local from
  send_key space
  plays=$((plays + 1))
  await "play $plays: the 'Playing from' record" logged "$dir" "Playing from " "$plays"
  from="$(captured)"
  await "play $plays: the music for $1 s" heard "$from" "$1" sound
  send_key space
  await "play $plays: the 'Paused at' record" logged "$dir" "Paused at " "$plays"
  from="$(captured)"
  await "play $plays: a second of silence" heard "$from" 1 silence
}
# seek KEY: the key and its "Seek to" record.
seek() {
  local n
  n=$(seeks)
  send_key "$1"
  await "$1: the 'Seek to' record" logged "$dir" "Seek to " $((n + 1))
}

play 1; play 1          # play from 0, pause; resume, pause
seek F6; play 1         # from 0 again
seek Home; play 1       # from -3
seek Right
beat="$(log_messages "$dir" | grep '^Seek to ' | tail -n1 | sed -E 's/^Seek to ([-0-9.e]+) s$/\1/')"
play 1                  # from the next beat
seek F6
send_key l
await "the 'Loop over 0-3 s' record" logged "$dir" "Loop over 0-3 s"
send_key space          # the bar 0..3 s in a loop, twice round
plays=$((plays + 1))
await "the loop came back twice" logged "$dir" "Loop back to 0 s" 2
send_key space
await "the pause after the loop" logged "$dir" "Paused at " "$plays"
send_key Escape
wait_exit || fail "Escape did not end the editor"
[ "${RC:-x}" = 0 ] || fail "exit code ${RC:-none}"

python3 - "$dir/audio.raw" "$RATE" "$beat" <<'PY' || fail "the music did not follow the editor (see above)"
import array, sys
rate = int(sys.argv[2]); beat = float(sys.argv[3])
data = array.array("h", open(sys.argv[1], "rb").read())
frames = [(data[k], data[k + 1]) for k in range(0, len(data) - 1, 2)]

def place(f):
    l, r = f
    return None if l <= 0 or r >= 0 else (l - 1) + 16384 * (-r - 1)

# Runs of sound (clean frames whose places follow each other, allowing the loop's jumps)
# and the silences between them.
segments = []  # ("sound", first place, last place, jumps) or ("silence", frames)
fade = int(0.006 * rate) + 2
k = 0
n = len(frames)
while k < n:
    if frames[k] == (0, 0):
        j = k
        while j < n and frames[j] == (0, 0): j += 1
        segments.append(["silence", j - k]); k = j; continue
    # A sound segment lasts until the next exact silence; its clean frames are those that
    # decode to the place after the previous one (fades scale frames out of the pattern).
    j = k
    while j < n and frames[j] != (0, 0): j += 1
    places = [place(f) for f in frames[k:j]]
    clean = [(i, p) for i, p in enumerate(places) if p is not None and i + 1 < len(places) and places[i + 1] == p + 1]
    if clean:
        first = clean[0][1]; last = clean[-1][1] + 1
        steady = {i for i, _ in clean}
        # A jump: a clean frame followed by another clean frame that is not its successor.
        jumps = [(places[i], places[i + 1]) for i in range(1, len(places) - 2)
                 if i - 1 in steady and i + 1 in steady and places[i + 1] != places[i] + 1]
        segments.append(["sound", first, last, jumps, j - k])
    k = j

sounds = [s for s in segments if s[0] == "sound"]
silences = [s for s in segments if s[0] == "silence"]
print("sound segments:", [(s[1], s[2], len(s[3])) for s in sounds])
ok = True
def check(cond, what):
    global ok
    if not cond:
        print("FAIL:", what); ok = False

check(len(sounds) == 6, f"expected 6 stretches of sound, got {len(sounds)}")
if len(sounds) == 6:
    s1, s2, s3, s4, s5, s6 = sounds
    # Show time 0 is WAV 3 s; the very first start has no fade.
    check(abs(s1[1] - 3 * rate) <= fade, f"first play starts at {s1[1] / rate:.4f} s, expected 3")
    # The resume continues from where the sound stopped (a fade out and in apart).
    check(0 <= s2[1] - s1[2] <= 3 * fade, f"resume starts at {s2[1]}, sound stopped at {s1[2]}")
    check(abs(s3[1] - 3 * rate) <= fade, f"after F6 the music starts at {s3[1] / rate:.4f} s, expected 3")
    check(s4[1] <= fade, f"after Home the music starts at {s4[1] / rate:.4f} s, expected 0")
    want = (beat + 3) * rate
    check(abs(s5[1] - want) <= fade, f"after the seek to {beat} s the music starts at {s5[1] / rate:.4f} s, expected {want / rate}")
    # The loop over bar 1 (WAV 3..6 s): seamless jumps from the last frame to the first.
    check(len(s6[3]) >= 2, f"the loop jumped back {len(s6[3])} times")
    for a, b in s6[3]:
        check(a == 6 * rate - 1 and b == 3 * rate, f"loop jump from {a} to {b}, expected {6 * rate - 1} to {3 * rate}")
# Every pause is a second of silence or more, less the fades.
long_silences = [s for s in silences if s[1] >= 0.8 * rate]
check(len(long_silences) >= 5, f"{len(long_silences)} pauses of silence, expected at least 5")
sys.exit(0 if ok else 1)
PY
kill -0 "$PID" 2>/dev/null && kill -9 "$PID"
[ "$failures" = 0 ] || { echo "--- log"; log_messages "$dir" | tail -n 30; } >&2
rm -rf "$dir"
finish
