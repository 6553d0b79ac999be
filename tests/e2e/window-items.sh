#!/usr/bin/env bash
# The window's own conveniences, driven by real X input: the window's size and place; pause by
# the Pause key and by losing the focus, frozen with "PAUSA" over it and resumed by the key or a
# click that never reach the game, the same game frame for frame as one never paused; the
# pointer seen while the configuration screen hides it around every present; the closing screen
# kept with "pulsa una tecla" in the title until a key; the window destroyed from outside;
# Ctrl+F5 saying where the screenshot went, on standard error and over the picture for a while,
# a long path whole;
# Ctrl+F1 listing the window's keys over the picture, paused, until F12; Alt+Enter and F11 with no
# window manager; a window larger than the screen.
# Usage: window-items.sh GAME DATA-DIR CLOSE-WINDOW
set -euo pipefail

game=$(realpath "$1")
data=$(realpath "$2")
close_window=$(realpath "$3")
source "$(dirname "$0")/x11.sh"

palette_png "$data/logotipo.pal" "$work/logotipo.png"
palette_png "$data/presenta.pal" "$work/presenta.png"
palette_png "$data/menus.pal" "$work/menus.png"
palette_png "$data/Trompe.pal" "$work/trompe.png"

shown_in() { still_shot && in_palette "$1"; }
# "PAUSA" in yellow on its plate near the top of the frame.
paused() { shot && at_least "$(share 'rgb(255,255,85)' 2% north 20%)" 0.001; }
running() { shot && ! at_least "$(share 'rgb(255,255,85)' 2% north 20%)" 0.001; }
# A message in yellow near the bottom of the frame.
message_shown() { shot && at_least "$(share 'rgb(255,255,85)' 2% south 25%)" 0.001; }
# The list of the window's keys, in the middle.
help_shown() {
  shot && convert "$work/shot.png" -gravity center -crop 100%x30%+0+0 +repage "$work/middle.png" &&
    at_least "$(convert "$work/middle.png" -fuzz 2% -transparent 'rgb(255,255,85)' -alpha extract \
      -negate -format '%[fx:mean]' info:)" 0.01
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }

# From the notice to the main menu, each screen waited for before its key.
to_menu() {
  press_key space
  within 20 shown_in "$work/logotipo.png" || fail "no logo"
  press_key space
  within 20 shown_in "$work/presenta.png" || fail "no title"
  press_key space
  within 20 shown_in "$work/menus.png" || fail "no menu"
}

# A game started from the menu and left alone: the ball goes by itself and the paddle stays.
# With an argument, paused for that many seconds after 3 s, poked at while paused.
game_trace() {
  start_game "$game" "$data" --trace "$work/trace"
  to_menu
  click_pixel 160 93
  within 10 eval 'shot && in_palette "$work/trompe.png"' || fail "the game does not start"
  if [[ $# -gt 0 ]]; then
    sleep 3
    press_key Pause
    within 5 paused || fail "the Pause key does not pause"
    local before
    before=$(cpu_ticks)
    # Nothing reaches the game while it stands still.
    xdotool key space
    xdotool mousemove_relative 40 0 sleep 0.2 mousemove_relative -- -40 0
    sleep "$1"
    (($(cpu_ticks) - before <= 5)) || fail "the paused game takes CPU: $(($(cpu_ticks) - before)) ticks"
    press_key F12
    within 5 running || fail "F12 does not resume"
    sleep 3
  else
    sleep 6
  fi
  "$close_window" "$window"
  game_end 10
  # From frame 30, well after the click that started the game was released: each frame with its
  # machine time counted from there.
  awk '$1 ~ /^[0-9]+$/ && $1 >= 30 { if (!t0) t0 = $2; $2 = $2 - t0; print }' "$work/trace"
}

start_xvfb

# The largest frame of whole-number scaling that fits the 1280 x 1024 screen (4 x 5 window
# pixels a pixel), centred.
game_window='' start_game "$game" "$data"
geometry=$(xdotool getwindowgeometry "$window")
[[ $geometry == *"Position: 0,12 "* && $geometry == *"Geometry: 1280x1000"* ]] ||
  fail "the window is not 1280 x 1000 in the middle: $geometry"
# With no window manager, Alt+Enter covers the screen with the window, and comes back.
press_key alt+Return
within 5 eval '[[ $(xdotool getwindowgeometry "$window") == *"Geometry: 1280x1024"* ]]' ||
  fail "full screen does not cover the screen: $(xdotool getwindowgeometry "$window")"
within 5 message_shown || fail "full screen does not say how to leave it"
press_key F11
within 5 eval '[[ $(xdotool getwindowgeometry "$window") == "$geometry" ]]' ||
  fail "full screen does not come back: $(xdotool getwindowgeometry "$window")"
xdotool windowclose "$window"
game_end 10
# The window's settings are kept: the scaling chosen, and the size and place the window was left
# at, come back at the next start; a key chosen in the file is the window's.
start_game "$game" "$data"
press_key ctrl+F8
xdotool windowsize "$window" 700 500 windowmove "$window" 40 50
sleep 0.5
"$close_window" "$window"
game_end 10
settings=$XDG_CONFIG_HOME/trompelino/window.conf
grep -qx 'scale = sharp' "$settings" || fail "the scaling is not kept: $(cat "$settings")"
grep -qx 'window = 700x500' "$settings" || fail "the window's size is not kept: $(cat "$settings")"
echo 'keys.pause = Ctrl+P' >>"$settings"
keep_settings=1 game_window='' start_game "$game" "$data"
[[ $(xdotool getwindowgeometry "$window") == *"Position: 40,50 "*"Geometry: 700x500"* ]] ||
  fail "the window does not come back as left: $(xdotool getwindowgeometry "$window")"
press_key ctrl+p
within 5 paused || fail "the pause key chosen in the settings does not pause"
press_key ctrl+p
xdotool windowclose "$window"
game_end 10
# A window larger than the screen is made to fit it, with a warning.
game_window=4000x3000 start_game "$game" "$data"
[[ $(xdotool getwindowgeometry "$window") == *"Geometry: 1280x1024"* ]] ||
  fail "a window of 4000 x 3000 is $(xdotool getwindowgeometry "$window")"
grep -qF "a window of 4000x3000 does not fit the display's usable 1280x1024" "$work/stderr" ||
  fail "no warning for a window larger than the screen"
xdotool windowclose "$window"
game_end 10

# A path longer than a line of the message is said whole, on lines inside the frame: nothing of
# it reaches the sides of the picture (at twice the font's size, a line of 59 would).
long=$work/una-carpeta-de-datos-con-un-nombre-largo/y-otra-carpeta-dentro/data
game_data=$long start_game "$game" "$data"
press_key ctrl+F5
within 5 grep -qF "screenshot saved in $long/trompelino-001.png" "$work/stderr" ||
  fail "Ctrl+F5 does not say where the screenshot went in a long path"
within 5 message_shown || fail "the message of a long path is not shown"
for side in west east; do
  edge=$(convert "$work/shot.png" -gravity south -crop 100%x25%+0+0 +repage -gravity "$side" \
    -crop 12%x100%+0+0 +repage -fuzz 2% -transparent 'rgb(255,255,85)' -alpha extract -negate \
    -format '%[fx:mean]' info:)
  awk -v e="$edge" 'BEGIN { exit !(e == 0) }' || fail "the message of a long path is cut at the $side"
done
xdotool windowclose "$window"
game_end 10

start_game "$game" "$data"
# Ctrl+F5 says where the screenshot went.
press_key ctrl+F5
within 5 grep -qF "screenshot saved in $work/data/trompelino-001.png" "$work/stderr" ||
  fail "Ctrl+F5 does not say where the screenshot went"
[[ -s $work/data/trompelino-001.png ]] || fail "no screenshot in the data folder"
within 5 message_shown || fail "Ctrl+F5 shows no message over the picture"
within 10 eval '! message_shown' || fail "the screenshot's message stays"
press_key ctrl+F1
within 5 help_shown || fail "Ctrl+F1 lists no keys"
press_key F12
within 5 eval '! help_shown' || fail "F12 does not leave the list of keys"
# Losing the focus pauses; a click once it is back resumes, and the notice still waits.
within 10 running || fail "the notice is not shown"
xdotool windowfocus "$(xdotool search --maxdepth 0 --name '' | head -n 1)"
within 5 paused || fail "losing the focus does not pause"
xdotool windowfocus --sync "$window"
sleep 0.3
paused || fail "the focus back resumes without a click"
click_pixel 160 100
within 5 running || fail "a click does not resume"
# Destroyed from outside, as by xdotool windowclose: ended as if closed.
xdotool windowclose "$window"
game_end 10
[[ $code == 0 ]] || fail "the window destroyed from outside ended the game with $code"

# Paused or not, the same game frame for frame. The click that starts a game comes at a moment
# of real time, so machine times differ by the fraction of a millisecond it came at: every field
# but the time is the same, and the pause adds no time.
plain=$(game_trace)
with_pause=$(game_trace 2)
lines=$(($(wc -l <<<"$plain") < $(wc -l <<<"$with_pause") ? $(wc -l <<<"$plain") : $(wc -l <<<"$with_pause")))
((lines > 250)) || fail "too short a game to compare: $lines frames"
untimed() { head -n "$lines" <<<"$1" | cut -d' ' -f1,3-; }
[[ $(untimed "$plain") == "$(untimed "$with_pause")" ]] ||
  fail "the paused game differs: $(diff <(untimed "$plain") <(untimed "$with_pause") | head -n 4)"
last_time() { sed -n "${lines}p" <<<"$1" | cut -d' ' -f2; }
drift=$(($(last_time "$with_pause") - $(last_time "$plain")))
((drift >= -1 && drift <= 1)) || fail "the pause added $drift ms of machine time"

# The configuration screen hides the pointer around every present while the button is down:
# the pointer is seen all the same, as on the real screen.
start_game "$game" "$data"
to_menu
click_pixel 160 138
within 10 shown_in "$work/trompe.png" || fail "no configuration screen"
xdotool mousemove --window "$window" $((200 * 3 + 1)) $((70 * 4 + 1))
sleep 0.3
# The pointer's corner of the frame, around (200, 70).
crop() { convert "$work/shot.png" -crop 60x80+600+280 +repage "$1"; }
xdotool mousedown 1
for n in 1 2 3 4 5 6; do
  sleep 0.3
  shot && crop "$work/held-$n.png"
done
xdotool mouseup 1
sleep 0.5
shot && crop "$work/free.png"
for n in 1 2 3 4 5 6; do
  [[ $(compare -metric AE "$work/held-$n.png" "$work/free.png" null: 2>&1 || true) == 0 ]] ||
    fail "the pointer is not seen while the button is held (shot $n)"
done

# ESC in the menu: the closing screen stays, its title saying so, until a key.
click_pixel 50 180
within 10 shown_in "$work/menus.png" || fail "the configuration's exit does not lead to the menu"
press_key Escape
within 10 eval '[[ $(xdotool getwindowname "$window") == "Trompelino - pulsa una tecla" ]]' ||
  fail "the closing screen's title is $(xdotool getwindowname "$window")"
sleep 1
game_alive || fail "the window did not stay on the closing screen"
grep -q "Muros Imposibles" "$work/stdout" || fail "the closing screen is not on standard output"
leave_closing_screen
game_end 10
[[ $code == 0 ]] || fail "a key on the closing screen ended the game with $code"

echo "window items: passed"
