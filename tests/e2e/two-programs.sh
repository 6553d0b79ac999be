#!/usr/bin/env bash
# Two programs on one player's folder: the window takes a name for its high score, and while it
# does, the runner ends a game of its own on the same folder. The runner waits for the window's
# table to be committed before it reads it, so the final table holds both names: neither is
# lost, and records.dat is never torn.
# Usage: two-programs.sh GAME RUNNER DATA-DIR
set -euo pipefail

game=$(realpath "$1")
runner=$(realpath "$2")
data=$(realpath "$3")
source "$(dirname "$0")/x11.sh"

palette_png "$data/Trompe.pal" "$work/trompe.png"
palette_png "$data/menus.pal" "$work/menus.png"
palette_png "$data/logotipo.pal" "$work/logotipo.png"
palette_png "$data/presenta.pal" "$work/presenta.png"
shown_in() { still_shot && in_palette "$1"; }

# Five records of -1: any game qualifies.
cp -r "$data" "$work/seed"
rm -f "$work/seed"/*.rec "$work/seed"/*.png
printf '\x03AAA\0\0\0\xff\xff%.0s' 1 2 3 4 5 >"$work/seed/records.dat"
cat >"$work/runner.script" <<'SCRIPT'
key space
until dac logotipo.pal within 3000
key space
until dac presenta.pal within 6000
key space
until dac menus.pal within 9000
click 160 93
until dac Trompe.pal within 3000
key esc
until dac black within 1000
until dac Trompe.pal within 1000
key b
key enter
wait 1500
key space
until dac menus.pal within 3000
SCRIPT

start_xvfb
start_game "$game" "$work/seed"
press_key space
within 20 shown_in "$work/logotipo.png" || fail "no logo"
press_key space
within 20 shown_in "$work/presenta.png" || fail "no title"
press_key space
within 20 shown_in "$work/menus.png" || fail "no menu"
click_pixel 160 93
within 10 eval 'shot && in_palette "$work/trompe.png"' || fail "the game does not start"
press_key Escape
# The game's end, the fade, and the table waiting for the name.
sleep 4
within 10 shown_in "$work/trompe.png" || fail "no table of high scores"

(cd "$work/data" && exec "$runner" "$work/runner.script") >"$work/runner.out" 2>&1 &
runner_pid=$!
sleep 2
kill -0 "$runner_pid" 2>/dev/null ||
  fail "the runner did not wait for the window's table: $(cat "$work/runner.out")"
press_key a
press_key Return
rc=0
wait "$runner_pid" || rc=$?
[[ $rc == 0 ]] || fail "the runner's game failed ($rc): $(cat "$work/runner.out")"
xdotool windowclose "$window"
game_end 10
# The runner's 0 ranks above the window's equal 0: B first, then A, then three of the old.
name() { dd if="$work/data/records.dat" bs=1 skip=$((9 * $1)) count=3 status=none | od -An -tx1; }
score() { dd if="$work/data/records.dat" bs=1 skip=$((9 * $1 + 7)) count=2 status=none | od -An -tx1; }
[[ $(name 0) == " 02 42 0d" && $(name 1) == " 02 41 0d" && $(name 2) == " 03 41 41" &&
  $(score 0) == " 00 00" && $(score 1) == " 00 00" && $(score 4) == " ff ff" &&
  $(stat -c %s "$work/data/records.dat") == 45 ]] ||
  fail "the table lost a name: $(od -An -c "$work/data/records.dat")"
echo "two-programs: passed"
