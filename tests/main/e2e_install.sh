#!/usr/bin/env bash
# The packed, installed folder end to end: scripts/package.sh makes the archive from the
# build tree; unpacked elsewhere, its executable started from /tmp plays the show (its own
# shaders, its own soundtrack, pictures after the pre-roll) and quits on Escape. Without a
# data folder in either place it fails at once, naming both. The editor is part of the
# folder whenever the build has it.
#   e2e_install.sh BUILD_DIR HAS_EDITOR (1 when the build has the editor, else 0)
BUILD="$1"
HAS_EDITOR="$2"
source "$(dirname "$0")/e2e_lib.sh"

out="$(mktemp -d)"
BUILD_DIR="$BUILD" bash "$REPO/scripts/package.sh" "$out" >"$out/package.log" 2>&1 \
  || { cat "$out/package.log" >&2; fail "package.sh failed"; finish; }
archive="$out/brimo52-linux-x86_64.tar.gz"
[ -f "$archive" ] || { fail "no archive"; finish; }
tar -C "$out" -xzf "$archive" || fail "the archive does not unpack"
folder="$out/brimo52-linux-x86_64"

# The folder: executable, every shader, the soundtrack as built, the text's font, and a
# README whose one apt-get line names packages that exist (each installed on this machine).
[ -x "$folder/brimo52" ] || fail "no executable in the folder"
programs=(brimo52)
if [ "$HAS_EDITOR" = 1 ]; then
  programs+=(brimo52-edit)
  [ -x "$folder/brimo52-edit" ] || fail "the build has the editor, the folder does not"
fi
diff -r "$REPO/data/shaders" "$folder/data/shaders" >/dev/null || fail "the folder's shaders differ from data/shaders"
cmp -s "$REPO/data/sound/track.wav" "$folder/data/sound/track.wav" || fail "the folder's soundtrack differs from the built one"
cmp -s "$REPO/data/fonts/DejaVuSans.ttf" "$folder/data/fonts/DejaVuSans.ttf" || fail "the folder does not hold the text's font"
[ "$(grep -c 'apt-get install' "$folder/README")" = 1 ] || fail "README should hold one apt-get line"
for p in $(sed -n 's/.*apt-get install //p' "$folder/README"); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || fail "README names $p, which is not an installed package"
done
for p in libglfw3 libsdl2-2.0-0 libgl1-mesa-dri; do
  grep -q "apt-get install.* $p\( \|$\)" "$folder/README" || fail "README does not name $p"
done

# Started from /tmp, which holds no data folder of its own.
[ ! -e /tmp/data/shaders ] || fail "/tmp/data/shaders exists; the check below would prove nothing"
EXE="$folder/brimo52"
dir="$out"
(cd /tmp && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw" "$EXE" >"$dir/stdout.log" 2>"$dir/stderr.log") &
PID=$!
await "start-up finished (the ' - update' record)" logged "$dir" " - update"
grep "ERROR\|Unable to compile\|Unable to link\|not found" "$dir/stderr.log" >&2 && fail "problems in the start-up log"
log_messages "$dir" | grep -x "Label font: data/fonts/DejaVuSans.ttf" >/dev/null || fail "the text is not drawn with the folder's own font"
# Past the pre-roll and its blackout the picture shows the show.
await "the show on screen after the pre-roll" shown "$dir/shown.png"
send_key Escape
wait_exit || fail "Escape did not end the program"
[ "${RC:-x}" = 0 ] || fail "exit code after Escape was ${RC:-none}"
python3 - "$folder/data/sound/track.wav" "$dir/audio.raw" <<'PY' || fail "the folder's soundtrack did not reach the audio device"
import sys, wave
with wave.open(sys.argv[1]) as w:
    w.readframes(w.getframerate())  # the show's first second may be quiet
    pcm = w.readframes(w.getframerate() // 10)
played = open(sys.argv[2], "rb").read()
sys.exit(0 if len(pcm) > 0 and pcm in played else 1)
PY

# No data folder here nor beside the executable: each entry point exits 1 at once, one
# Error record naming both places, no window and nothing on standard output.
bare="$out/bare"
mkdir -p "$bare"
for exe in "${programs[@]}"; do
  cp "$folder/$exe" "$bare/"
  (cd /tmp && exec env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$bare/audio.raw" timeout "$T" "$bare/$exe" >"$bare/stdout.log" 2>"$bare/stderr.log")
  rc=$?
  [ "$rc" = 1 ] || fail "$exe: without data the exit code was $rc, expected 1"
  [ "$(wc -l <"$bare/stderr.log")" = 1 ] || fail "$exe: without data the log should be one line: $(cat "$bare/stderr.log")"
  grep -q "ERROR" "$bare/stderr.log" || fail "$exe: without data the record is not an Error"
  grep -qF "/tmp/data/shaders" "$bare/stderr.log" || fail "$exe: the error does not name the working directory's place"
  grep -qF "$bare/data/shaders" "$bare/stderr.log" || fail "$exe: the error does not name the place beside the executable"
  [ ! -s "$bare/stdout.log" ] || fail "$exe: something was written to standard output without data"
  [ ! -e "$bare/audio.raw" ] || fail "$exe: sound started without data"
done

rm -rf "$out"
finish
