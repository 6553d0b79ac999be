#!/usr/bin/env bash
# A session recorded in the window from real X input replays exactly. The game in its window on
# a virtual X server, started with --record and --trace, is played as a person would: a key at
# the notice, the logo and the title, the game chosen in the menu, the ball launched with the
# right button and the paddle moved with the mouse for some seconds, ESC, a name typed into the
# high scores (all at 0, so any point is a record), a key, ESC out. The headless replay of the
# file then gives the window's trace line for line and its records.dat byte for byte, and so
# does a replay in the window at real speed, which the player's input does not reach, and one
# at 8x and then skipped to its end, the same game in a fraction of its time.
# Usage: session.sh GAME RUNNER DATA-DIR
set -euo pipefail

game=$(realpath "$1")
runner=$(realpath "$2")
data=$(realpath "$3")
source "$(dirname "$0")/x11.sh"

source_folder "$data"

# mouse_to X Y: the pointer to screen pixel (X, Y) of the frame in the 960 x 800 window.
mouse_to() { xdotool mousemove --window "$window" $(($1 * 3 + 1)) $(($2 * 4 + 1)); }

start_xvfb
start_game "$game" "$work/source" --record "$work/session.rec" --trace "$work/window.trace"
within 10 next_picture || fail "the notice is not shown"
press_key space
within 20 next_picture || fail "the logo is not shown"
press_key space
within 20 next_picture || fail "the title is not shown"
press_key space
within 20 next_picture || fail "the menu is not shown"
click_pixel 160 93
sleep 2.5
mouse_to 100 150
xdotool click 3
for x in 60 80 100 120 140 160 140 120 100 80 60 40 60 80 100 120 140 160 180 160 140 120 \
  100 80 60 80 100 120 140 120 100 80; do
  mouse_to "$x" 150
  sleep 0.15
done
press_key Escape
name_and_leave xvfb
game_end 20
[[ $code == 0 ]] || fail "the recorded game ended with exit code $code"
[[ -s $work/session.rec ]] || fail "no session was recorded"
frames=$(grep -cv '^level' "$work/window.trace" || true)
((frames > 200)) || fail "the recorded game has only $frames frames"
grep -q XVFB "$work/data/records.dat" || fail "the name typed is not in records.dat"

replays_the_same "$runner"

# In the window, at real speed, with the player's mouse moving all along: the same game.
cp "$work/session.rec" "$work/kept.rec"
start_game "$game" "$work/source" --replay "$work/kept.rec" --trace "$work/window-replay.trace"
for i in $(seq 1 40); do
  game_alive || break
  mouse_to $((i * 7)) 100
  sleep 0.5
done
game_end 60
[[ $code == 0 ]] || fail "the replay in the window ended with exit code $code"
cmp -s "$work/window.trace" "$work/window-replay.trace" ||
  fail "the window replay's trace differs: $(diff "$work/window.trace" "$work/window-replay.trace" | head -n 5)"
cmp -s "$work/source/records.dat" "$work/data/records.dat" ||
  fail "the replay in the window wrote the player's records.dat"
cmp -s "$work/session.rec" "$work/kept.rec" || fail "the replay in the window recorded itself"

# Faster, then to the end: the same game again, in far less than its own time. The session took
# (for its last frame's machine time) T ms; at 8x and then the end it takes a fraction.
length_ms=$(awk '$1 ~ /^[0-9]+$/ { t = $2 } END { print t }' "$work/window.trace")
start_game "$game" "$work/source" --replay "$work/kept.rec" --trace "$work/fast.trace"
started=$(now_us)
press_key 8
sleep 1
press_key End
game_end 60
took_ms=$((($(now_us) - started) / 1000))
[[ $code == 0 ]] || fail "the fast replay ended with exit code $code"
cmp -s "$work/window.trace" "$work/fast.trace" ||
  fail "the fast replay's trace differs: $(diff "$work/window.trace" "$work/fast.trace" | head -n 5)"
((took_ms * 2 < length_ms)) || fail "8x and End took $took_ms ms of a $length_ms ms session"

# Cut short (its program killed halfway through the game): replayed as far as it goes, and the
# window says so over its last picture, the file's name escaped, until a key.
events=$(grep -c '^e ' "$work/kept.rec")
awk -v keep=$((events / 2)) '/^e / { if (++n > keep) exit } { print }' "$work/kept.rec" \
  >"$work/cut"$'\e'"[31m.rec"
start_game "$game" "$work/source" --replay "$work/cut"$'\e'"[31m.rec"
press_key End
within 30 eval '[[ $(xdotool getwindowname "$window") == "Trompelino - pulsa una tecla" ]]' ||
  fail "the end of a session cut short is not kept on the screen"
sleep 0.5
shot || fail "no screenshot of the session cut short"
if [[ -n ${TROMPELINO_E2E_KEEP-} ]]; then
  mkdir -p "$TROMPELINO_E2E_KEEP"
  cp "$work/shot.png" "$TROMPELINO_E2E_KEEP/cut-short.png"
fi
at_least "$(share 'rgb(255,255,85)' 2% center 40%)" 0.01 ||
  fail "no message over the picture of a session cut short"
game_alive || fail "the window did not wait for a key at the end of a session cut short"
press_key space
game_end 10
[[ $code == 0 ]] || fail "the replay of a session cut short ended with exit code $code"
grep -qF "the session was cut short" "$work/stderr" || fail "the cut short is not said on stderr"

echo "session test: passed"
