#!/usr/bin/env bash
# A whole game played with a gamepad alone, in the window on a virtual X server: SDL's virtual
# pad, played through the window's test hook (TROMPELINO_TEST_PAD names a file whose lines press
# its buttons and move its stick). X goes on at the notice, the logo and the title; the d-pad
# puts the pointer on the first entry of the menu, A clicks it; B launches the ball, the stick
# steers, the pad is pulled out and plugged in again while playing, Start pauses and plays on,
# Back ends the game; in the high scores Y opens the pad's keyboard and a name is typed with it;
# X leaves the table, Back leaves the menu and A the closing screen. The headless replay of the
# session gives the window's trace line for line and its records.dat byte for byte.
# Usage: gamepad.sh GAME RUNNER DATA-DIR
set -euo pipefail

game=$(realpath "$1")
runner=$(realpath "$2")
data=$(realpath "$3")
source "$(dirname "$0")/x11.sh"

source_folder "$data"

: >"$work/pad"
pad() { echo "$*" >>"$work/pad"; }
tap() {
  pad press "$1"
  sleep 0.12
  pad release "$1"
  sleep 0.12
}
# The light letters of a box over the top (or the bottom) of the picture.
label_shown() { shot && at_least "$(share '#ffff55' 10% "${1:-north}" 20%)" 0.002; }

start_xvfb
export TROMPELINO_TEST_PAD=$work/pad
start_game "$game" "$work/source" --record "$work/session.rec" --trace "$work/window.trace"
xdotool windowfocus --sync "$window"
pad plug
within 10 next_picture || fail "the notice is not shown"
tap x
within 20 next_picture || fail "the logo is not shown"
tap x
within 20 next_picture || fail "the title is not shown"
tap x
within 20 next_picture || fail "the menu is not shown"
# The menu's reset put the pointer in the middle (160, 100): the first entry is 7 pixels up.
for _ in 1 2 3 4 5 6 7; do tap dpup; done
tap a
sleep 2.5
tap b
for x in -32767 32767 -20000 12000 -32767; do
  pad axis leftx "$x"
  sleep 0.4
done
pad axis leftx 0
pad unplug
sleep 0.3
pad plug
sleep 0.3
pad axis leftx 32767
sleep 0.5
pad axis leftx 0
tap start
within 5 label_shown || fail "PAUSA is not shown"
frames=$(wc -l <"$work/window.trace")
sleep 1
[[ $(wc -l <"$work/window.trace") == "$frames" ]] || fail "the game went on while paused"
tap start
within 5 eval '! label_shown' || fail "PAUSA stays"
tap back
sleep 3
tap y
within 5 label_shown south || fail "the pad's keyboard is not shown"
cp "$work/shot.png" "$work/keyboard.png"
tap dpright
tap a
tap dpleft
tap a
tap dpleft
tap a
within 5 eval '! label_shown south' || fail "the pad's keyboard stays after FIN"
sleep 2.5
tap x
sleep 3
tap back
within 10 eval '[[ $(xdotool getwindowname "$window") == "Trompelino - pulsa una tecla" ]]' ||
  fail "the window does not keep the closing screen"
tap a
game_end 20
[[ $code == 0 ]] || fail "the game played with the pad ended with exit code $code"
frames=$(grep -cv '^level' "$work/window.trace" || true)
((frames > 200)) || fail "the game has only $frames frames"
grep -q BA "$work/data/records.dat" || fail "the name typed with the pad is not in records.dat"

replays_the_same "$runner"
[[ -n ${KEEP_PAD_SHOT-} ]] && cp "$work/keyboard.png" "$KEEP_PAD_SHOT"
echo "gamepad test: passed"
