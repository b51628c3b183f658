#!/usr/bin/env bash
# A full unattended run: the show plays to its end and the process exits by itself with
# code 0 at show time 80, 83 seconds after the show starts (the " - update" record that
# ends start-up; the pre-roll included). How long start-up takes is not this test's
# business.
EXE="$1"
source "$(dirname "$0")/e2e_lib.sh"

dir="$(make_workdir)"
start_exe "$dir"
await "start-up finished (the ' - update' record)" logged "$dir" " - update"
start=$SECONDS
wait_exit $((83 + AWAIT_SECONDS)) || fail "the show did not end by itself"
elapsed=$((SECONDS - start))
[ "${RC:-x}" = 0 ] || fail "exit code at the end of the show was ${RC:-none}"
# The record is seen up to a tenth of a second late and SECONDS counts whole seconds.
[ "$elapsed" -ge 82 ] || fail "ended $elapsed s after the show started, before its end"
echo "ended $elapsed s after the show started"
rm -rf "$dir"
finish
