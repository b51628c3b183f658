#!/usr/bin/env bash
# A full unattended run: the show plays to its end and the process exits by itself with
# code 0 shortly after show time 80 (83 seconds after start-up, pre-roll included).
EXE="$1"
source "$(dirname "$0")/e2e_lib.sh"

dir="$(make_workdir)"
start=$(date +%s)
start_exe "$dir"
wait_exit 150 || fail "the show did not end by itself"
elapsed=$(( $(date +%s) - start ))
[ "${RC:-x}" = 0 ] || fail "exit code at the end of the show was ${RC:-none}"
[ "$elapsed" -ge 82 ] || fail "ended after only $elapsed s"
[ "$elapsed" -le 110 ] || fail "ended only after $elapsed s"
grep -q " - update" "$dir/stderr.log" || fail "start-up log missing"
echo "ended after $elapsed s"
rm -rf "$dir"
finish
