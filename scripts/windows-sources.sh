#!/usr/bin/env bash
# Fetches and unpacks the sources of the libraries the Windows build compiles itself, from
# Debian's own source packages:
#   GLFW          - source package glfw3, upstream 3.3.8
#   NanoVG        - the copy bundled in source package dpf-plugins, dpf/dgl/src/nanovg
#   libsndfile    - source package libsndfile, upstream 1.2.0
#   libogg        - source package libogg, upstream 1.3.5
#   libvorbis     - source package libvorbis, upstream 1.3.7
#   FLAC          - source package flac, upstream 1.4.2 (Debian's +ds repack)
#   Opus          - source package opus, upstream 1.3.1
#   mpg123        - source package mpg123, upstream 1.31.2
#   LAME          - source package lame, upstream 3.100
#   libsamplerate - source package libsamplerate, upstream 0.2.2
#   aubio         - source package aubio, upstream 0.4.9
#
#   bash scripts/windows-sources.sh DEST
#
# Unpacks them into DEST/src/<folder> (the folders of the table below). apt-get works here
# with a private source list and private state under DEST/apt, so the system's apt
# configuration and lists are not touched; the deb-src entries are derived from the Debian
# sources the system has configured. Only the upstream (.orig) tarballs are used: a Debian
# packaging tarball that the archive does not serve is of no concern. Tarballs already in
# DEST are reused.
#
# Exit status: 0 done, 3 Debian's source archive did not answer (message on standard
# error), 1 any other failure.
set -euo pipefail
dest="$(mkdir -p "$1" && cd "$1" && pwd)"

# Source package, upstream version (as in its .orig tarball's name; "*" takes the one the
# archive has), the folder under DEST/src and a file of the unpacked tree that shows it is
# whole. Each tarball holds one top folder, which becomes the package's folder.
sources=(
  "glfw3 3.3.8 glfw CMakeLists.txt"
  "libsndfile 1.2.0 libsndfile CMakeLists.txt"
  "libogg 1.3.5 libogg CMakeLists.txt"
  "libvorbis 1.3.7 libvorbis CMakeLists.txt"
  "flac 1.4.2+ds flac CMakeLists.txt"
  "opus 1.3.1 opus CMakeLists.txt"
  "mpg123 1.31.2 mpg123 ports/cmake/CMakeLists.txt"
  "lame 3.100 lame libmp3lame/lame.c"
  "libsamplerate 0.2.2 libsamplerate CMakeLists.txt"
  "aubio 0.4.9 aubio src/aubio.h"
)
# NanoVG is one folder deep inside dpf-plugins, whichever version the archive has.
nanovg_package=dpf-plugins
packages=("${sources[@]}" "$nanovg_package *")

say() { echo "windows-sources: $*" >&2; }

named() {  # named PACKAGE UPSTREAM_VERSION: the package with its version, for messages
  if [ "$2" = "*" ]; then echo "$1"; else echo "$1 $2"; fi
}

orig_of() {  # orig_of PACKAGE [UPSTREAM_VERSION]: the package's upstream tarball in DEST, if any
  compgen -G "$dest/${1}_${2:-*}.orig.tar.*" | head -n1 || true
}

# The packages and versions wanted, and those of them whose tarball is not in DEST yet.
wanted=() missing=()
for entry in "${packages[@]}"; do
  read -r package version _ <<<"$entry"
  wanted+=("$(named "$package" "$version")")
  [ -n "$(orig_of "$package" "$version")" ] || missing+=("$package")
done
wanted_list="$(printf '%s, ' "${wanted[@]}")"
wanted_list="${wanted_list%, }"

if [ ${#missing[@]} -gt 0 ]; then
  # deb-src entries for every configured Debian suite of this release (codename, -updates,
  # -security), taken from the index targets apt itself derives from its configuration.
  codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
  [ -n "$codename" ] || { say "cannot tell the Debian release from /etc/os-release"; exit 1; }
  apt_dir="$dest/apt"
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/state/lists/partial" "$apt_dir/cache/archives/partial"
  apt-get indextargets --format '$(REPO_URI) $(RELEASE) $(COMPONENT)' 'Created-By: Packages' \
    | awk -v c="$codename" '$2 == c || index($2, c "-") == 1 { print "deb-src " $0 }' \
    | sort -u >"$apt_dir/sources.list"
  if [ ! -s "$apt_dir/sources.list" ]; then
    say "no Debian $codename source is configured for apt on this system (apt-get indextargets lists none)"
    exit 1
  fi
  apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State=$apt_dir/state"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
    -o "Acquire::Retries=2"
  )
  # As root apt hands downloads to its sandbox user, which cannot write into this tree.
  [ "$(id -u)" -eq 0 ] && apt_opts+=(-o "APT::Sandbox::User=root")

  say "reading the source indices of $(awk '{print $3}' "$apt_dir/sources.list" | paste -sd' ')"
  apt-get "${apt_opts[@]}" -qq update >"$apt_dir/update.log" 2>&1 || true
  if ! compgen -G "$apt_dir/state/lists/*_Sources*" >/dev/null; then
    say "Debian's source archive did not answer: $(grep -m1 -E '^(E|W|Err):' "$apt_dir/update.log" || echo 'no source index was downloaded')"
    exit 3
  fi

  missing_list="$(printf '%s, ' "${missing[@]}")"
  say "downloading the sources of ${missing_list%, }"
  # The packaging tarballs come along and may be missing from the archive; the result is
  # judged by the upstream tarballs alone.
  (cd "$dest" && apt-get "${apt_opts[@]}" -q source --download-only "${missing[@]}") >"$apt_dir/source.log" 2>&1 || true
  for entry in "${packages[@]}"; do
    read -r package version _ <<<"$entry"
    [ -n "$(orig_of "$package" "$version")" ] && continue
    grep -E '^(E|W|Err):' "$apt_dir/source.log" >&2 || true
    if grep -q "Unable to find a source package\|Can not find version" "$apt_dir/source.log"; then
      say "the source packages are not in the archive ($wanted_list are needed)"
      exit 1
    fi
    # The archive has moved on to another upstream version than the one this build is
    # written for.
    offered="$(apt-cache "${apt_opts[@]}" showsrc "$package" 2>/dev/null | grep -o "${package}_[^ ]*\.orig\.tar\.[a-z0-9]*$" | sort -u | paste -sd' ' || true)"
    if [ -n "$offered" ] && ! grep -qF "${package}_${version}.orig." <<<"$offered"; then
      say "the archive offers $offered, not the upstream $package $version this build is written for"
      exit 1
    fi
    say "Debian's source archive did not serve the upstream tarball of $(named "$package" "$version")"
    exit 3
  done
fi

rm -rf "$dest/src"
for entry in "${sources[@]}"; do
  read -r package version folder probe <<<"$entry"
  mkdir -p "$dest/src/$folder"
  tar -xf "$(orig_of "$package" "$version")" -C "$dest/src/$folder" --strip-components=1
  [ -f "$dest/src/$folder/$probe" ] || { say "the unpacked sources lack $dest/src/$folder/$probe"; exit 1; }
done
mkdir -p "$dest/src/nanovg"
tar -xf "$(orig_of "$nanovg_package")" -C "$dest/src/nanovg" --strip-components=5 --wildcards '*/dpf/dgl/src/nanovg/*'
for f in "$dest/src/nanovg/nanovg.c" "$dest/src/nanovg/nanovg_gl.h"; do
  [ -f "$f" ] || { say "the unpacked sources lack $f"; exit 1; }
done
say "$wanted_list unpacked in $dest/src"
