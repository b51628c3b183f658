#!/usr/bin/env bash
# The play command's packages are enough to configure a tree for playing: with every
# package that only the tools and the tests need (and that the play set does not bring
# along) hidden from pkg-config and from CMake's package search, a tree configured for
# playing comes up with the executables and the soundtrack and nothing else, while a full
# tree refuses to configure (so the hiding works).
source "$(dirname "$0")/e2e_lib.sh"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

play="$(bash "$REPO/scripts/install-deps.sh" --list play)" || fail "install-deps.sh --list play"
all="$(bash "$REPO/scripts/install-deps.sh" --list)" || fail "install-deps.sh --list"
only_rest="$(comm -13 <(sort -u <<<"$play") <(sort -u <<<"$all"))"
[ -n "$only_rest" ] || fail "the full set adds nothing to the play set"
missing="$(comm -23 <(sort -u <<<"$play") <(sort -u <<<"$all"))"
[ -z "$missing" ] || fail "packages of the play set missing from the full set: $missing"

# What installing the play set brings along (the alternatives of a dependency included),
# so that only packages a play-only machine would lack are hidden.
closure="$(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
  --no-replaces --no-enhances $play 2>/dev/null | grep -v '^ ' | sort -u)"
grep -qx libglfw3-dev <<<"$closure" || fail "the play set's dependencies could not be listed"

# Every pkg-config file of the system but those of the packages a play-only machine lacks.
hidden=""
for p in $only_rest; do
  grep -qx "$p" <<<"$closure" && continue
  hidden+="$(dpkg -L "$p" 2>/dev/null | grep '\.pc$')"$'\n'
done
mkdir "$tmp/pc"
for dir in $(pkg-config --variable pc_path pkg-config | tr ':' ' '); do
  for f in "$dir"/*.pc; do
    [ -e "$f" ] || continue
    grep -qxF "$f" <<<"$hidden" && continue
    ln -sf "$f" "$tmp/pc/$(basename "$f")"
  done
done
[ -e "$tmp/pc/glfw3.pc" ] || fail "glfw3.pc is not visible"
[ -e "$tmp/pc/libavformat.pc" ] && fail "libavformat.pc is not hidden"

configure() {
  PKG_CONFIG_LIBDIR="$tmp/pc" cmake -S "$REPO" -B "$tmp/$1" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DENGINE_PLAY_ONLY="$2" >"$tmp/$1.log" 2>&1
}

if configure play ON; then
  targets="$(cmake --build "$tmp/play" --target help)"
  for t in brimo52 brimo52-edit soundtrack; do
    grep -q "^\.\.\. $t\$" <<<"$targets" || fail "the play tree has no target $t"
  done
  for t in framerender capture show_bench synth_test demo_test; do
    grep -q "^\.\.\. $t\$" <<<"$targets" && fail "the play tree has target $t"
  done
else
  cat "$tmp/play.log" >&2
  fail "a tree for playing does not configure with the play set alone"
fi

configure full OFF && fail "a full tree configured without the test packages: nothing was hidden"

finish
