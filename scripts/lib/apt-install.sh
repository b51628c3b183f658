# Sourced by the package scripts. apt_install NAME PACKAGE...: installs the packages that
# are not installed yet. Idempotent: apt is not touched at all when nothing is missing.
# Works as root or through sudo; NAME prefixes its messages.
apt_install() {
  local name="$1"
  shift
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  local sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo_cmd=(sudo)
    else
      echo "$name: missing packages (${missing[*]}) and neither root nor sudo available" >&2
      return 1
    fi
  fi

  echo "$name: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
