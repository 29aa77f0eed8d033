#!/usr/bin/env bash
# The game for 64-bit Windows, checked under Wine against this machine's own build: builds
# the native release runner and the Windows build with its zip (scripts/build-windows.sh),
# unpacks the zip into a folder whose name has a space and a letter outside ASCII (as a
# player's "Jeux vidéo" folder has), then, with the Windows programs running under Wine:
#   - the Windows asset generator (run by the build) must write the very files the native one
#     does;
#   - the unpacked runner, finding its data beside itself, plays every golden replay in
#     tests/data/replays and must reach every checkpoint's state hash, dump every field as
#     saved, and give the same screen hashes and quit frame as the native runner; the
#     autopilot's game recorded, a sound log and a screenshot must be the same files
#     (the comparison scripts/lib/runner-checks.sh shares with the ARM and browser checks);
#   - the operating system's file calls (atomic replace, two writers sharing a lock, a damaged
#     file set aside, recordings created only where no file is, non-ASCII folder names) pass
#     their tests (tests/os) under Wine;
#   - the unpacked game answers --version and --help on its standard output, and stops with
#     its message when its data is missing;
#   - the unpacked game in a virtual X display reaches the title, plays a game from key
#     presses and quits, keeps F10's choice in %APPDATA%\Arcwing, and its recording, kept in
#     %LOCALAPPDATA%\Arcwing, replays in the native runner to the same end state
#     (tests/windows_session.sh).
# It ends with the runner's frames per second under Wine against native, for scale.
#
# usage: scripts/windows-check.sh [--if-set-up]
#   --if-set-up  when the Windows compilers or Wine are missing, say so and exit 0 instead of
#                failing
# Set them up with scripts/setup-windows.sh (as root).
set -euo pipefail
cd "$(dirname "$0")/.."

if_set_up=0
case "${1:-}" in
  --if-set-up) if_set_up=1 ;;
  "") ;;
  *) echo "usage: $0 [--if-set-up]" >&2; exit 2 ;;
esac

if ! problem=$(./scripts/setup-windows.sh --check 2>&1); then
  echo "windows-check: the Windows cross compilers or Wine are not set up ($problem);"
  echo "windows-check: run scripts/setup-windows.sh as root first"
  [ "$if_set_up" = 1 ] && exit 0
  exit 1
fi

jobs="${ARCWING_JOBS:-$(nproc)}"
started=$(date +%s)
# shellcheck source=scripts/lib/runner-checks.sh
. scripts/lib/runner-checks.sh
# shellcheck source=scripts/lib/wine.sh
. scripts/lib/wine.sh

echo "== builds (native release, Windows with its zip)"
# Natively, what the comparisons below read: the runner and the whole data folder (the
# attract mode's demonstration game too, which the Windows build ships in its data).
mkdir -p build
build_log=build/windows-check-build.log
if ! { cmake --preset release &&
  cmake --build --preset release -j"$jobs" --target arcwing-replay arcwing_demo_script &&
  ARCWING_JOBS="$jobs" ./scripts/build-windows.sh; } >"$build_log" 2>&1; then
  tail -n 40 "$build_log"
  echo "windows-check: a build failed (all of its output is in $build_log)"
  exit 1
fi
grep '^build-windows:' "$build_log"
prepare_wine "$PWD/build/windows/wine"

work=$(mktemp -d /tmp/arcwing-windows-XXXXXX)
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
zip_file=$(ls build/windows/arcwing-*-win64.zip)
folder="$work/Jeux vidéo"
mkdir -p "$folder"
unzip -q "$zip_file" -d "$folder"
game_dir=$(find "$folder" -mindepth 1 -maxdepth 1 -type d)
echo "unpacked $(basename "$zip_file") into $game_dir"

native=build/release/tools/replay/arcwing-replay
other=(wine "$game_dir/arcwing-replay.exe")

echo "== what was built"
for program in "$game_dir"/*.exe "$game_dir"/*.dll; do
  echo "$(basename "$program"): $(file -b "$program" | cut -d, -f1-2)"
done
headers=$(x86_64-w64-mingw32-objdump -p "$game_dir/arcwing.exe")
if grep -q 'Subsystem.*(Windows GUI)' <<<"$headers"; then
  echo "arcwing.exe opens no console window (Windows GUI subsystem)"
else
  fail "arcwing.exe is a console program"
fi
# The version resource's words are UTF-16 strings; the icon's pictures are PNG files.
words=$(strings -el -n 3 "$game_dir/arcwing.exe")
if grep -qx 'ProductVersion' <<<"$words" && grep -aq 'IHDR' "$game_dir/arcwing.exe"; then
  echo "arcwing.exe carries its version ($(grep -A1 -x FileVersion <<<"$words" | tail -n 1))" \
    "and its icon"
else
  fail "arcwing.exe lacks its icon or version resource"
fi

echo "== assets: the Windows generator under Wine against the native one"
check_assets Windows build/windows/assets

echo "== golden replays: the unpacked runner under Wine"
for checkpoints in tests/data/replays/*.checkpoints; do
  name=$(basename "$checkpoints" .checkpoints)
  failures_before=$failures
  check_golden_replay Windows "$name" "$work"
  if ((failures == failures_before)); then
    echo "$name: $reached of $total checkpoint hashes reached over $frames frames;" \
      "dumps and screen hashes identical to the native runner's"
  fi
done

echo "== recording, sound log and screenshot"
check_outputs Windows "$work"

echo "== the file calls' tests under Wine"
os_tests="$PWD/build/windows/arcwing-os-tests.exe"
if (cd "$work" && WINEPATH="Z:$game_dir" wine "$os_tests" --gtest_brief=1) \
    >"$work/os-tests.log" 2>&1; then
  grep -E '^\[  PASSED  \]' "$work/os-tests.log"
else
  cat "$work/os-tests.log"
  fail "the file calls' tests failed under Wine"
fi

echo "== the game's command line"
version=$(wine "$game_dir/arcwing.exe" --version 2>&1) || true
if [[ $version == arcwing\ [0-9]* ]]; then
  echo "--version: $version"
else
  fail "arcwing.exe --version printed: $version"
fi
if wine "$game_dir/arcwing.exe" --help 2>&1 | grep -q -- '--watch'; then
  echo "--help: the options listed"
else
  fail "arcwing.exe --help lists no options"
fi
status=0
message=$(wine "$game_dir/arcwing.exe" --data 'Z:\nowhere' 2>&1) || status=$?
if [ "$status" = 1 ] && [[ $message == *"nowhere"* ]]; then
  echo "missing data: status 1 and \"${message%%$'\n'*}\""
else
  fail "arcwing.exe without its data: status $status, \"$message\""
fi

echo "== the game in a window under Wine"
# Wine's server and desktop process, started by the programs above without a display, would
# keep their windows off the virtual one: they are ended first.
wineserver -k 2>/dev/null || true
wineserver -w
start=$(date +%s)
if tests/windows_session.sh "$game_dir/arcwing.exe" "$native" build/release/assets \
    "$work/session" >"$work/session.log" 2>&1; then
  grep -v '^window ' "$work/session.log"
  echo "(session: $(($(date +%s) - start)) s)"
else
  cat "$work/session.log"
  fail "the game's session under Wine failed"
fi

echo "== frames per second (autopilot's game, 4450 frames, drawn)"
start=$(date +%s.%N)
"${other[@]}" --input tests/data/replays/autopilot.input --frames 4450 >/dev/null
wine_seconds=$(seconds_since "$start")
start=$(date +%s.%N)
"$native" --input tests/data/replays/autopilot.input --frames 4450 >/dev/null
native_seconds=$(seconds_since "$start")
echo "Windows runner under Wine: $(per_second 4450 "$wine_seconds") frames/s ($wine_seconds s)"
echo "$(uname -m) native: $(per_second 4450 "$native_seconds") frames/s ($native_seconds s)"

echo "== windows-check took $(($(date +%s) - started)) s"
if ((failures)); then
  echo "windows-check: $failures check(s) failed"
  exit 1
fi
echo "windows-check: the Windows build plays the same game"
