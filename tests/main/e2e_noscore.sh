#!/usr/bin/env bash
# The executable without a score file: the release compiles data/score.txt in, so a folder
# holding only the executable, its shaders and no data/score.txt starts and plays the show
# (a picture after the pre-roll that moves on), and quits on Escape with status 0.
EXE="$1"
source "$(dirname "$0")/e2e_lib.sh"

# An installed-like folder: the executable with data/ beside it, started from an empty
# working directory so that the folder beside the executable is the one used.
folder="$(mktemp -d)"
mkdir -p "$folder/data/sound" "$folder/run"
cp "$EXE" "$folder/"
ln -s "$REPO/data/shaders" "$folder/data/shaders"
[ ! -e "$folder/data/score.txt" ] && [ ! -e "$folder/run/data" ] || { fail "the folder is not as meant"; finish; }
EXE="$folder/$(basename "$EXE")"
dir="$folder/run"
start_exe "$dir" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$dir/audio.raw"

await "start-up finished (the ' - update' record)" logged "$dir" " - update"
await "the show on screen after the pre-roll" shown "$dir/shown.png"
# It plays: the picture moves on from the one just taken.
await "the show moving on" changed "$dir/shown.png" "$dir/later.png"
grep -n "ERROR\|score" "$dir/stderr.log" >&2 && fail "errors or score records in the log"
send_key Escape
wait_exit || fail "Escape did not end the program"
[ "${RC:-x}" = 0 ] || fail "exit code after Escape was ${RC:-none}"

rm -rf "$folder"
finish
