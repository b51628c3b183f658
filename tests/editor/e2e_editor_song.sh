#!/usr/bin/env bash
# The song file in the editor end to end, heard through SDL's disk audio driver: on a scratch
# copy of the song and the build's soundtrack, the editor loops the bar 30-33 s and plays it;
# a note of the bell's phrase in that bar (f6 at 31 s, held for a second) is changed by an editor-style save
# (a temporary file renamed over the original). Then the song is broken by a save in place.
# Checks: the recording is the old music until the hand-over and the new one after it, the
# new one sample for sample the synthesizer's render of the changed song; every recorded
# sample lies between the two (no gap, no click at the hand-over, which is a crossfade);
# the broken save keeps the music playing, logs its error at its line and column, shows the
# error box, and the readout no longer says what it said.
EXE="$(realpath "$1")"
SYNTH="$(realpath "$2")"
source "$(dirname "$0")/../main/e2e_lib.sh"
TITLE="Brimo52 - Korvel12 - editor"
W=640
H=360
# The error box's red stripe for this window height (see e2e_scorefile.sh).
STRIPE=2x30+9+285
# The end of the readout, where the song's state is said (see e2e_scorefile.sh).
READOUT_END=56x14+568+12

dir="$(make_workdir)"
cp "$REPO/data/sound/song.txt" "$REPO/data/sound/track.wav" "$dir/data/sound/"
song="$dir/data/sound/song.txt"
count_log() { log_messages "$dir" | grep -cF -- "$1"; }
bell_line="$(grep -n '^phrase bell 10:5 12:5 1/2 a5 . c6 . e6 ' "$song" | cut -d: -f1)"
[ -n "$bell_line" ] || { echo "FAIL: the song has no bell phrase 'a5 . c6 . e6 ...' from 10:5" >&2; exit 1; }

# save_bell FROM TO rename|inplace: the bell phrase's line with the word FROM (the first one)
# made TO, saved as editors save: a temporary file renamed over the original, or the file
# rewritten in place.
save_bell() {
  python3 - "$song" "$bell_line" "$1" "$2" "$3" <<'PY'
import os, sys
path, line, old, new, how = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
lines = open(path).read().split("\n")
words = lines[line - 1].split(" ")
words[words.index(old)] = new
lines[line - 1] = " ".join(words)
text = "\n".join(lines)
if how == "rename":
    open(path + ".tmp~", "w").write(text)
    os.rename(path + ".tmp~", path)
else:
    with open(path, "r+") as f:
        f.truncate(0)
        f.write(text)
PY
}

(cd "$dir" && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" "$EXE" --size "${W}x${H}" --at 30 \
  >"$dir/stdout.log" 2>"$dir/stderr.log") &
PID=$!
await "the 'Ready at 30 s, paused' record" logged "$dir" "Ready at 30 s, paused" || { cat "$dir/stderr.log" >&2; finish; }
win="$(window_id)"
# The song is rendered once at start-up, the same music as the build's file.
await "the song's render at start-up taken" logged "$dir" "New music rendered from data/sound/song.txt" 1
snap "$dir/ok.png" "$win"
send_key l
await "the 'Loop over 30-33 s' record" logged "$dir" "Loop over 30-33 s"
send_key space
await "the 'Playing from' record" logged "$dir" "Playing from "
sleep 1

# 1. The bell's f6 at 31 s becomes g6.
save_bell f6 g6 rename
cp "$song" "$dir/changed-song.txt"
await "the changed song's render taken" logged "$dir" "New music rendered from data/sound/song.txt" 2
log_messages "$dir" | grep -F "New music rendered from" | tail -n1 | grep -qF "changed from 31 s" ||
  fail "the render does not say it changed from 31 s: $(log_messages "$dir" | grep -F "New music rendered from" | tail -n1)"
taken_loops="$(count_log "Loop back to 30 s")"
await "the loop came back twice after the new music" logged "$dir" "Loop back to 30 s" $((taken_loops + 2))

# 2. A save in place with a note name that is none: its error at its line and column, the
# last good music playing on.
save_bell a5 h5 inplace
# The word follows "phrase bell 10:5 12:5 1/2 ".
place="data/sound/song.txt:$bell_line:27: error: "
await "the error record '$place...'" logged "$dir" "$place"
await "the 'last good music keeps playing' warning" logged "$dir" "has errors: the last good music keeps playing"
boxed() { snap "$dir/broken.png" "$win" && error_box "$dir/broken.png" "$STRIPE"; }
await "the error box over the picture" boxed
timeout "$T" convert "$dir/ok.png" -crop "$READOUT_END" +repage -threshold 70% "$dir/ok-end.png"
timeout "$T" convert "$dir/broken.png" -crop "$READOUT_END" +repage -threshold 70% "$dir/broken-end.png"
n="$(differing "$dir/ok-end.png" "$dir/broken-end.png")"
[ "${n:-0}" -ge 40 ] || fail "the readout's end did not change after a broken save ($n pixels): not 'music errors'"
broken_loops="$(count_log "Loop back to 30 s")"
await "the loop came back after the broken save" logged "$dir" "Loop back to 30 s" $((broken_loops + 1))
send_key space
await "the 'Paused at' record" logged "$dir" "Paused at "
send_key Escape
wait_exit || fail "Escape did not end the editor"
[ "${RC:-x}" = 0 ] || fail "exit code ${RC:-none}"

# The synthesizer's render of the changed song, as the build would make it.
(cd "$dir" && "$SYNTH" changed-song.txt data/score.txt new.wav >/dev/null) || fail "synth could not render the changed song"

python3 - "$dir/audio.raw" "$dir/data/sound/track.wav" "$dir/new.wav" <<'PY' || fail "the music heard is not the old song, then the new one (see above)"
import array, sys, wave

def frames_of(path):
    with wave.open(path, "rb") as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2 and w.getframerate() == 44100, path
        return array.array("h", w.readframes(w.getnframes()))

rec = array.array("h", open(sys.argv[1], "rb").read())
old, new = frames_of(sys.argv[2]), frames_of(sys.argv[3])
rate = 44100
# The loop, in frames of the file, which starts at show time -3.
L0, L1 = 33 * rate, 36 * rate
n = len(rec) // 2
left = lambda a, k: a[2 * k]
right = lambda a, k: a[2 * k + 1]
# The stream turns each 16-bit sample into a float and back: a step of rounding either way.
TOL = 2

nonzero = [k for k in range(n) if rec[2 * k] or rec[2 * k + 1]]
if not nonzero:
    print("nothing was heard"); sys.exit(1)
first, last = nonzero[0], nonzero[-1]
# Where in the file the first sound heard was: the play starts at the loop's start.
def offset_fits(o):
    return all(abs(rec[2 * (first + j)] - old[2 * (o + j)]) <= TOL and abs(rec[2 * (first + j) + 1] - old[2 * (o + j) + 1]) <= TOL
               for j in range(300, 700))
offsets = [o for o in range(L0 - 2000, L0 + 2000) if offset_fits(o)]
if not offsets:
    print("the first sound heard is not the old music near the loop's start"); sys.exit(1)
o = offsets[0]
print(f"the play started at file frame {o} ({o / rate - 3:.4f} s)")

# Each frame heard (less the fades of the play and the pause) against the two musics at
# its place in the loop.
fade = int(0.006 * rate)
only_old, only_new, outside = [], [], []
new_note = 0
for k in range(first + fade, last - fade):
    p = o + (k - first)
    if p >= L1:
        p = L0 + (p - L0) % (L1 - L0)
    ok = on = True
    inside = True
    for c in (0, 1):
        r, a, b = rec[2 * k + c], old[2 * p + c], new[2 * p + c]
        ok = ok and abs(r - a) <= TOL
        on = on and abs(r - b) <= TOL
        inside = inside and min(a, b) - TOL <= r <= max(a, b) + TOL
    if ok and not on:
        only_old.append(k)
    elif on and not ok:
        only_new.append(k)
    if not inside:
        outside.append(k)
ok = True
def check(cond, what):
    global ok
    if not cond:
        print("FAIL:", what); ok = False
check(not outside, f"{len(outside)} frames heard are neither music nor between the two (a gap or a click), "
                   f"the first at recorded frame {outside[0] if outside else 0}")
check(only_old and only_new, f"frames of the old music only: {len(only_old)}, of the new only: {len(only_new)}")
if only_old and only_new:
    # The hand-over: every frame only the old music has comes before every frame only the
    # new one has, but for the crossfade's 10 ms.
    overlap = only_old[-1] - only_new[0]
    check(overlap <= int(0.012 * rate), f"old music heard {overlap / rate:.3f} s after the new one began")
    # The new note was heard in two passes of the loop at least: the note sounds for about a
    # second, where the two musics differ.
    check(len(only_new) >= 2 * rate // 2, f"only {len(only_new) / rate:.2f} s of the new music where it differs")
    print(f"hand-over at recorded frame {only_new[0]}; {len(only_new) / rate:.2f} s of the new note heard")
sys.exit(0 if ok else 1)
PY
kill -0 "$PID" 2>/dev/null && kill -9 "$PID"
[ "$failures" = 0 ] || { echo "--- log"; log_messages "$dir" | tail -n 40; } >&2
rm -rf "$dir"
finish
