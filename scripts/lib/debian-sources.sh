# shellcheck shell=bash
# Sourced by the scripts that build libraries from Debian's own source packages: the sources
# come through apt-get with an APT configuration of its own in a private folder (the machine's
# package lists and source lines stay as they are): the machine's Debian archives with deb-src
# lines, the same versions as the machine's own packages.

# candidate_versions SOURCE=BINARY...: sets the array `versions` to SOURCE=VERSION, the version
# of BINARY this machine would install.
candidate_versions() {
  versions=()
  local pair source binary version
  for pair; do
    source=${pair%%=*}
    binary=${pair#*=}
    version=$(apt-cache policy "$binary" | awk '/Candidate:/ { print $2 }')
    if [ -z "$version" ] || [ "$version" = "(none)" ]; then
      echo "apt knows no version of $binary (run apt-get update first)" >&2
      return 1
    fi
    versions+=("$source=$version")
  done
}

# fetch_sources WORK SOURCE=VERSION...: unpacks each source package into WORK, in the version
# asked for or, where the archive no longer serves it (a security update's, say), the newest
# it does. Sets the array `fetched` to the SOURCE=VERSION pairs unpacked.
fetch_sources() {
  local work=$1
  shift
  local apt_dir="$work/apt" file
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts"
  : >"$apt_dir/sources.list"
  # deb-src lines for the archives the machine installs from, in both of APT's formats.
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -nE 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt_dir/sources.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/parts/$(basename "$file")"
  done
  local apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "Debug::NoLocking=1"
    # The download goes into this private folder, which APT's unprivileged user cannot enter.
    -o "APT::Sandbox::User=$(id -un)"
  )
  apt-get "${apt_options[@]}" -qq update >&2
  fetched=()
  local wanted name version ok
  for wanted; do
    name=${wanted%%=*}
    ok=0
    for version in "${wanted#*=}" $(apt-cache "${apt_options[@]}" showsrc "$name" |
        awk '/^Version:/ { print $2 }' | sort -urV); do
      if (cd "$work" && apt-get "${apt_options[@]}" -qq source "$name=$version") \
          >"$work/source.log" 2>&1; then
        fetched+=("$name=$version")
        ok=1
        break
      fi
    done
    if [ "$ok" = 0 ]; then
      cat "$work/source.log" >&2
      echo "no source of $name could be fetched" >&2
      return 1
    fi
  done
}

# source_folder WORK NAME: the folder NAME's source was unpacked into.
source_folder() { find "$1" -maxdepth 1 -type d -name "$2-[0-9]*" | head -n 1; }

# upstream_version NAME: NAME's version in `fetched` without epoch or Debian revision.
upstream_version() {
  printf '%s\n' "${fetched[@]}" |
    awk -F= -v s="$1" '$1 == s { sub(/^[0-9]+:/, "", $2); sub(/[+~-].*/, "", $2); print $2 }'
}
