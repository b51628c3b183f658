#!/usr/bin/env bash
# Fetches and unpacks the sources of the libraries the Windows build compiles itself, from
# Debian's own source packages:
#   GLFW   - source package glfw3, upstream 3.3.8
#   NanoVG - the copy bundled in source package dpf-plugins, dpf/dgl/src/nanovg
#
#   bash scripts/windows-sources.sh DEST
#
# Unpacks them into DEST/src/glfw and DEST/src/nanovg. apt-get works here with a private
# source list and private state under DEST/apt, so the system's apt configuration and
# lists are not touched; the deb-src entries are derived from the Debian sources the system
# has configured. Only the upstream (.orig) tarballs are used: a Debian packaging tarball
# that the archive does not serve is of no concern. Tarballs already in DEST are reused.
#
# Exit status: 0 done, 3 Debian's source archive did not answer (message on standard
# error), 1 any other failure.
set -euo pipefail
dest="$(mkdir -p "$1" && cd "$1" && pwd)"
glfw_version=3.3.8

say() { echo "windows-sources: $*" >&2; }

orig_of() {  # orig_of PACKAGE [UPSTREAM_VERSION]: the package's upstream tarball in DEST, if any
  compgen -G "$dest/${1}_${2:-*}.orig.tar.*" | head -n1 || true
}

if [ -z "$(orig_of glfw3 "$glfw_version")" ] || [ -z "$(orig_of dpf-plugins)" ]; then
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

  say "downloading the glfw3 and dpf-plugins sources"
  # The packaging tarballs come along and may be missing from the archive; the result is
  # judged by the upstream tarballs alone.
  (cd "$dest" && apt-get "${apt_opts[@]}" -q source --download-only glfw3 dpf-plugins) >"$apt_dir/source.log" 2>&1 || true
  if [ -z "$(orig_of glfw3 "$glfw_version")" ] || [ -z "$(orig_of dpf-plugins)" ]; then
    grep -E '^(E|W|Err):' "$apt_dir/source.log" >&2 || true
    if grep -q "Unable to find a source package\|Can not find version" "$apt_dir/source.log"; then
      say "the source packages are not in the archive (glfw3 $glfw_version and dpf-plugins are needed)"
      exit 1
    fi
    say "Debian's source archive did not serve the upstream tarballs of glfw3 $glfw_version and dpf-plugins"
    exit 3
  fi
fi

rm -rf "$dest/src"
mkdir -p "$dest/src/glfw" "$dest/src/nanovg"
tar -xf "$(orig_of glfw3 "$glfw_version")" -C "$dest/src/glfw" --strip-components=1
tar -xf "$(orig_of dpf-plugins)" -C "$dest/src/nanovg" --strip-components=5 --wildcards '*/dpf/dgl/src/nanovg/*'
for f in "$dest/src/glfw/CMakeLists.txt" "$dest/src/nanovg/nanovg.c" "$dest/src/nanovg/nanovg_gl.h"; do
  [ -f "$f" ] || { say "the unpacked sources lack $f"; exit 1; }
done
say "GLFW $glfw_version and NanoVG unpacked in $dest/src"
