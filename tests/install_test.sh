#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays the installed game the way a player's
# system would start it: from a folder that has nothing to do with the game, with HOME and the
# XDG folders in a temporary place. Checks what the installation holds, runs the desktop,
# AppStream and manual page validators on it, runs the headless runner and the real window
# under Xvfb, and traces every file the programs write: nothing may land outside the
# temporary folders, and the installed data must be left exactly as it was.
# usage: install_test.sh BUILD_DIR OUTPUT_DIR
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
rm -rf "$out"
mkdir -p "$out"
tmp=$(mktemp -d /tmp/arcwing-install-XXXXXX)
game_pid=""
rw_xvfb=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  if [ -n "$rw_xvfb" ]; then kill "$rw_xvfb" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

for tool in desktop-file-validate appstreamcli man strace Xvfb xdotool xdpyinfo xwd; do
  command -v "$tool" >/dev/null || fail "$tool is missing; run scripts/setup-deps.sh"
done

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$out/install.log"
(cd "$prefix" && find . -mindepth 1 \( -type f -o -type l \) | sed 's|^\./||' | sort) \
  >"$out/files.txt"
echo "installed $(wc -l <"$out/files.txt") files:"
grep -v '^share/games/arcwing/' "$out/files.txt" | sed 's/^/  /'
echo "  share/games/arcwing/: $(grep -c '^share/games/arcwing/' "$out/files.txt") pictures and sounds"

# What a packaged game holds.
app_id=$(sed -n 's|^share/metainfo/\(.*\)\.metainfo\.xml$|\1|p' "$out/files.txt")
[ -n "$app_id" ] || fail "no AppStream metadata in share/metainfo"
expected=(games/arcwing games/arcwing-replay share/games/arcwing/title.png
  share/games/arcwing/sounds/coin-au.wav share/applications/arcwing.desktop
  "share/metainfo/$app_id.metainfo.xml" share/man/man6/arcwing.6 share/man/man6/arcwing-replay.6)
for size in 16 22 24 32 48 64 128 256; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/arcwing.png")
done
for file in "${expected[@]}"; do
  grep -qx "$file" "$out/files.txt" || fail "the installation lacks $file"
done
! grep -q 'arcwing-console' "$out/files.txt" || fail "the console variant was installed"
! grep -q '/\.stamp$' "$out/files.txt" || fail "the build's stamp file was installed"
for size in 16 22 24 32 48 64 128 256; do
  file "$prefix/share/icons/hicolor/${size}x${size}/apps/arcwing.png" |
    grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "the $size-pixel icon"
done

echo "== validators"
desktop-file-validate "$prefix/share/applications/arcwing.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" ||
  fail "AppStream metadata"
for page in arcwing.6 arcwing-replay.6; do
  (cd "$prefix/share/man" && MANWIDTH=80 man --warnings -l "man6/$page" 2>"$out/man-$page.err" \
    >"$out/man-$page.txt") || fail "man $page"
  [ ! -s "$out/man-$page.err" ] || { cat "$out/man-$page.err"; fail "man warns on $page"; }
  grep -q 'arcwing-replay' "$out/man-$page.txt" || fail "man $page shows no page"
done
# Every option either program takes is in the manual page.
options=$( { "$prefix/games/arcwing" --help; "$prefix/games/arcwing-replay" --no-such-option 2>&1 || true; } |
  grep -o -- '--[a-z][a-z-]*' | sort -u)
for option in $options; do
  [ "$option" = --no-such-option ] && continue
  grep -q -- "$option" "$out/man-arcwing.6.txt" || fail "the manual page lacks $option"
done
echo "desktop entry, AppStream metadata and manual pages pass; the page covers $(wc -w <<<"$options") options"

# The player's world: a home, the XDG folders and a working folder, all temporary.
home=$tmp/home
elsewhere=$tmp/somewhere-else
mkdir -p "$home" "$elsewhere" "$tmp/runtime"
chmod 700 "$tmp/runtime"
player_env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/.config"
  XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
  XDG_STATE_HOME="$home/.local/state" XDG_RUNTIME_DIR="$tmp/runtime" SDL_AUDIODRIVER=dummy)
# The sanitizer build's settings go along; its leak checker cannot work under strace (the
# headless tests check the game's memory).
for name in LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!name:-}" ] && player_env+=("$name=${!name}")
done
player_env+=("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
(cd "$prefix/share/games/arcwing" && find . -type f -exec sha256sum {} + | sort) >"$out/data-before"

traced() {  # TRACE COMMAND...: runs the command traced, from the unrelated folder, one trace
  # file per thread (TRACE.TID), so no thread's calls are cut into by another's
  local trace=$1
  shift
  (cd "$elsewhere" && exec strace -ff -qq -o "$trace" -e trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,unlink,unlinkat,link,linkat,symlink,symlinkat,truncate,chdir \
    "${player_env[@]}" "$@")
}

# The calls of one thread's trace, one a line: a call cut by a signal ("<unfinished ...>") is
# joined to its "<... resumed>" rest, so its result is the one it really had. A call never
# resumed (its thread ended within it) is kept whole, result unknown, and counts as a write.
whole_calls() {
  awk '/<unfinished \.\.\.>$/ { sub(/ *<unfinished \.\.\.>$/, ""); held = $0; next }
       /^<\.\.\. [a-z0-9_]+ resumed>/ { sub(/^<\.\.\. [a-z0-9_]+ resumed> */, ""); print held $0; held = ""; next }
       { print }
       END { if (held != "") print held }' "$1"
}

# Every file the traced programs created, changed, moved or removed, outside the temporary
# folders and the device and process folders; a relative path would land in the data folder.
# Only calls that succeeded count.
writes_outside() {  # TRACE
  local trace
  for trace in "$1".*; do whole_calls "$trace"; done | awk '
       { call = match($0, /^[a-z0-9_]+\(/) ? substr($0, 1, RLENGTH - 1) : "" }
       / = -1 / { next }
       (call ~ /^(open|openat)$/) && !/O_WRONLY|O_RDWR|O_CREAT|O_TRUNC/ { next }
       call ~ /^(open|openat|creat|mkdir|mkdirat|rename|renameat|renameat2|unlink|unlinkat|link|linkat|symlink|symlinkat|truncate)$/ {
         line = $0
         while (match(line, /"[^"]*"/)) {
           print substr(line, RSTART + 1, RLENGTH - 2)
           line = substr(line, RSTART + RLENGTH)
         }
       }' | sort -u | while read -r path; do
    case "$path" in
      "$tmp"/* | /dev/* | /proc/*) ;;
      *) echo "$path" ;;
    esac
  done
}

check_trace() {  # TRACE WHAT
  local trace
  for trace in "$1".*; do whole_calls "$trace"; done |
    grep "^chdir(\"$prefix/share/games/arcwing\") = 0" >/dev/null ||
    fail "$2 did not enter the installed data folder"
  local outside
  outside=$(writes_outside "$1")
  [ -z "$outside" ] || { echo "$outside"; fail "$2 wrote outside its temporary folders"; }
}

echo "== headless, through the runner"
mkdir -p "$out/replay-trace" "$out/game-trace"
traced "$out/replay-trace/t" "$prefix/games/arcwing-replay" --autopilot --frames 600 --dump 599 \
  --screenshot "599:$tmp/replay-599.png" >"$out/replay.out" 2>"$out/replay.err" ||
  { cat "$out/replay.err"; fail "the installed runner"; }
grep -q '^{"frame":599,"mode":"Play"' "$out/replay.out" || fail "the runner's game is not in play"
cp "$tmp/replay-599.png" "$out/"
check_trace "$out/replay-trace/t" "the runner"
echo "the installed runner played 600 frames"

echo "== the real window under Xvfb"
# The waits for the window and the game's status line (tests/real_window.sh); the status log
# is written among the temporary folders, as the trace allows.
# shellcheck source=tests/real_window.sh
source "$(dirname "$0")/real_window.sh"
status_log="$tmp/status.log"
rw_start_display 1280x800
player_env+=(DISPLAY="$DISPLAY" ARCWING_STATUS_LOG="$status_log")
traced "$out/game-trace/t" "$prefix/games/arcwing" >"$game_log" 2>&1 &
game_pid=$!
rw_wait_window
rw_wait_size 480x640
rw_wait_status mode=Title
rw_wait "a picture of the installed game's title" rw_grab title
press Escape
rw_wait_exit
cp "$status_log" "$out/status.log"
check_trace "$out/game-trace/t" "the game"
echo "the installed game opened its window and quit with status 0"

(cd "$prefix/share/games/arcwing" && find . -type f -exec sha256sum {} + | sort) >"$out/data-after"
cmp -s "$out/data-before" "$out/data-after" || fail "the installed data folder changed"
[ -z "$(ls -A "$elsewhere")" ] || fail "something was written into the starting folder"
echo "the player's home after both runs:"
(cd "$home" && find . -mindepth 1 -maxdepth 2 | sort | sed 's/^/  /')
echo "nothing was written outside the temporary home, XDG folders and output"
