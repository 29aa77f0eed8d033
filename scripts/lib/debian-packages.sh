# shellcheck shell=bash
# Sourced by the setup scripts: which of a list of Debian packages are missing, and their
# installation (as root; anyone else is told the command to run).

# missing_packages NAME...: sets the array `missing` to the names not installed.
missing_packages() {
  missing=()
  local p
  for p; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
}

# install_missing WHO: installs the packages in `missing`; WHO ("Arcwing", "The browser
# build") is named when the packages are asked for instead. Another apt at work is waited for.
install_missing() {
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$1 needs these Debian packages: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update
  apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"
}
