#!/usr/bin/env bash
# The window under a window manager (openbox) that keeps the top 40 pixels of the 1280 x 1024
# screen for a panel: it opens with its frame inside the usable area, at the largest
# whole-number size that fits there; a --window as large as the screen is made to fit it, frame
# and all; Alt+Enter puts it in full screen over the whole screen and comes back at its size,
# inside the area.
# Usage: window-manager.sh GAME DATA-DIR
set -euo pipefail

game=$(realpath "$1")
data=$(realpath "$2")
source "$(dirname "$0")/x11.sh"

start_xvfb
cat >"$work/openbox.xml" <<'CONFIG'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>40</top><bottom>0</bottom><left>0</left><right>0</right></margins>
  <placement><policy>Smart</policy></placement>
</openbox_config>
CONFIG
HOME=$work openbox --config-file "$work/openbox.xml" >"$work/openbox.log" 2>&1 &
wm_pid=$!
trap 'kill "$wm_pid" 2>/dev/null || true; x11_cleanup' EXIT
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
within 20 wm_running || fail "openbox did not start: $(cat "$work/openbox.log")"
within 10 eval 'xprop -root _NET_WORKAREA | grep -q "= 0, 40, 1280, 984"' ||
  fail "openbox keeps no panel's place: $(xprop -root _NET_WORKAREA)"

# frame: the window's frame on the screen as "LEFT TOP RIGHT BOTTOM" (the edges, exclusive).
frame() {
  local x y w h extents
  eval "$(xdotool getwindowgeometry --shell "$window")"
  x=$X y=$Y w=$WIDTH h=$HEIGHT
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ,)
  [[ -n $extents ]] || return 1
  read -r fl fr ft fb <<<"$extents"
  echo "$((x - fl)) $((y - ft)) $((x + w + fr)) $((y + h + fb))"
}
# inside_area: the frame lies within 0, 40, 1280, 1024.
inside_area() {
  local l t r b
  read -r l t r b <<<"$(frame)" || return 1
  ((l >= 0 && t >= 40 && r <= 1280 && b <= 1024))
}

game_window='' start_game "$game" "$data"
within 10 inside_area || fail "the window's frame is outside the usable area: $(frame)"
# The usable 984 pixels less the title bar leave no room for 4 x 5 (1000 high): 3 x 4.
[[ $(xdotool getwindowgeometry "$window") == *"Geometry: 960x800"* ]] ||
  fail "the window is not 960 x 800: $(xdotool getwindowgeometry "$window")"
geometry=$(xdotool getwindowgeometry "$window")
press_key alt+Return
within 5 eval '[[ $(xdotool getwindowgeometry "$window") == *"Position: 0,0 "*"Geometry: 1280x1024"* ]]' ||
  fail "full screen does not cover the screen: $(xdotool getwindowgeometry "$window")"
press_key F11
# Back at its size, its frame inside the area. (Its place may differ by the frame's own size:
# SDL reports the frame's corner or the window's, by turns, which is still open.)
within 5 eval '[[ $(xdotool getwindowgeometry "$window") == *"Geometry: 960x800"* ]]' ||
  fail "full screen does not come back: $(xdotool getwindowgeometry "$window") after $geometry"
within 5 inside_area || fail "back from full screen, the frame is outside: $(frame)"
xdotool windowclose "$window"
game_end 10

game_window=1280x1024 start_game "$game" "$data"
within 10 inside_area || fail "a window as large as the screen is not made to fit: $(frame)"
grep -qF "a window of 1280x1024 does not fit the display's usable 1280x984" "$work/stderr" ||
  fail "no warning for a window larger than the usable area"
xdotool windowclose "$window"
game_end 10
echo "window-manager: passed"
