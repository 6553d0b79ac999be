#!/usr/bin/env bash
# The window on a data folder a stranger prepared: a screenshot planted as a symbolic link to a
# file elsewhere, and the folder of the kept sessions as one to a folder elsewhere. Neither is
# written through: the screenshot takes the next free number, the session is not kept and says
# why, and the file and the folder behind the links stay as they were. A leftover of a killed write is gone once the game has started. SIGTERM and SIGHUP
# during a replay in the window end it as closing the window does, and its private copy of the
# data is removed.
# Usage: hostile-window.sh GAME DATA-DIR SESSION
set -euo pipefail

game=$(realpath "$1")
data=$(realpath "$2")
session=$(realpath "$3")
source "$(dirname "$0")/x11.sh"

printf 'bait\n' >"$work/bait"
# cp -r, as the game is started, keeps the links as links.
cp -r "$data" "$work/planted"
rm -rf "$work/planted"/*.rec "$work/planted"/*.png "$work/planted/sessions"
ln -s "$work/bait" "$work/planted/trompelino-001.png"
mkdir "$work/bait-folder"
ln -s "$work/bait-folder" "$work/planted/sessions"
printf 'torn' >"$work/planted/.records.dat.k1ll3d"

start_xvfb
start_game "$game" "$work/planted"
[[ -e $work/data/.records.dat.k1ll3d ]] && fail "the leftover of a killed write is still there"
within 10 grep -qF "the session is not kept: $work/data/sessions: a symbolic link is in its place" \
  "$work/stderr" || fail "the planted sessions folder is not refused"
press_key ctrl+F5
within 5 grep -qF "screenshot saved in $work/data/trompelino-002.png" "$work/stderr" ||
  fail "Ctrl+F5 does not take the next free number"
xdotool windowclose "$window"
game_end 10
[[ $(cat "$work/bait") == bait && -z $(ls -A "$work/bait-folder") ]] ||
  fail "a write went through a planted link"
[[ -L $work/data/trompelino-001.png && -L $work/data/sessions ]] ||
  fail "a planted link was replaced"

# The session's end lies days ahead, so the replay is still running when the signal comes.
head -n -2 "$session" >"$work/long.rec"
echo "999999999999 end closed" >>"$work/long.rec"
mkdir "$work/tmp"
for signal in TERM HUP; do
  TMPDIR=$work/tmp start_game "$game" "$data" --replay "$work/long.rec" --force
  [[ -n $(ls -A "$work/tmp") ]] || fail "the replay has no private folder in TMPDIR"
  kill -"$signal" "$game_pid"
  game_end 10
  [[ $code == 0 ]] || fail "SIG$signal during a replay: exit code $code"
  [[ -z $(ls -A "$work/tmp") ]] || fail "SIG$signal left the replay's folder: $(ls -A "$work/tmp")"
done
echo "hostile-window: passed"
