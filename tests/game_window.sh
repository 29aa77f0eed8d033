# shellcheck shell=bash
# Sourced by the tests that drive the game's window in a virtual X display (no window
# manager): finding the window, and telling what the display holds when it is not found.

# game_window_id: prints the game's window (decimal id) when it is mapped and viewable; fails
# otherwise. The game makes its window hidden and its renderer may make it anew before it is
# shown, so only a viewable one counts. The display's top windows are read with xwininfo,
# which names them as the X server has them.
game_window_id() {
  local id
  for id in $(timeout 60 xwininfo -root -children 2>/dev/null |
    awk '$1 ~ /^0x[0-9a-f]+$/ && $2 ~ /^"Arcwing/ { print $1 }'); do
    if timeout 60 xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      echo $((id))
      return 0
    fi
  done
  return 1
}

# describe_windows: the display's windows with their names, sizes and map states.
describe_windows() {
  local id
  echo "--- the display's windows"
  timeout 60 xwininfo -root -tree 2>&1 | sed -n '/child/,$p' | head -n 30
  for id in $(timeout 60 xwininfo -root -children 2>/dev/null | awk '$1 ~ /^0x/ { print $1 }'); do
    echo "$id: $(timeout 60 xwininfo -id "$id" 2>&1 | sed -n 's/^ *Map State: //p')"
  done
}
