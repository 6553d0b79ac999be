#!/usr/bin/env bash
# The sessions the window keeps without being asked, in the sessions folder of the data folder:
# a run closed at the notice keeps none; a game that enters the high scores is kept under its
# date as a high score's, replays as it was played, and stays when the program is opened and
# closed again; `--sessions` lists it with its date, end, score and path.
# Usage: kept-sessions.sh GAME RUNNER DATA-DIR
set -euo pipefail

game=$(realpath "$1")
runner=$(realpath "$2")
data=$(realpath "$3")
source "$(dirname "$0")/x11.sh"

source_folder "$data"
sessions=$work/data/sessions
kept() { find "$sessions" -name '*.rec' 2>/dev/null | sort; }
# Each run's pictures are new to it.
start() {
  rm -f "$work/last-picture.png"
  start_game "$@"
}

start_xvfb
start "$game" "$work/source"
within 10 next_picture || fail "the notice is not shown"
xdotool windowclose "$window"
game_end 10
[[ -z $(kept) ]] || fail "a run closed at the notice kept a session: $(kept)"

# A game left at once with ESC: 0 points, a record in a table of no points.
keep_data=1 start "$game" "$work/source" --trace "$work/window.trace"
within 10 next_picture || fail "the notice is not shown"
for screen in logo title menu; do
  press_key space
  within 20 next_picture || fail "the $screen is not shown"
done
click_pixel 160 93
sleep 2.5
press_key Escape
name_and_leave kept
game_end 20
[[ $code == 0 ]] || fail "the game ended with exit code $code"
mapfile -t files < <(kept)
((${#files[@]} == 1)) || fail "not one session kept: ${files[*]}"
session=${files[0]}
[[ ${session##*/} =~ ^20[0-9]{2}-[01][0-9]-[0-3][0-9]-[0-9]{6}-high-score\.rec$ ]] ||
  fail "the high score's session is named ${session##*/}"
cp "$session" "$work/session.rec"
replays_the_same "$runner"

# Opened and closed once more: the high score's session stays, and no other comes.
keep_data=1 start "$game" "$work/source"
within 10 next_picture || fail "the notice is not shown"
xdotool windowclose "$window"
game_end 10
[[ $(kept) == "$session" ]] || fail "opening the program again changed the sessions: $(kept)"

"$game" --data "$work/data" --sessions >"$work/list" 2>&1 || fail "--sessions: $(cat "$work/list")"
grep -qE "^20[0-9-]{8} [0-9:]{8}  exit 0 +0 +yes +$session\$" "$work/list" ||
  fail "--sessions says
$(cat "$work/list")"
echo "kept-sessions: passed"
