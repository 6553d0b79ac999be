#!/usr/bin/env bash
# The window's CPU use on a virtual X server (the game's own process: user + system time from
# /proc over a few seconds): at the start-up notice, in the logo's wait, and in a game at the
# default speed. The X server's share of drawing is not counted.
#   tests/bench/window-cpu.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: window-cpu.sh BUILD_DIR}")
game=$build/trompelino
data=$build/data
[[ -x $game && -d $data ]] || { echo "window-cpu: build $build first (trompelino, data)" >&2; exit 1; }
source "$(dirname "$0")/../e2e/x11.sh"

ticks() { awk '{ print $14 + $15 }' "/proc/$game_pid/stat"; }

# cpu LABEL SECONDS TARGET: the game's CPU use over the next SECONDS, as a share of one core.
cpu() {
  local before after
  before=$(ticks)
  sleep "$2"
  after=$(ticks)
  awk -v label="$1" -v t=$((after - before)) -v s="$2" -v hz="$(getconf CLK_TCK)" -v target="$3" \
    'BEGIN { printf "%-34s %5.1f %% of a core over %d s (target: under %s %%)\n", label, t * 100 / hz / s, s, target }'
}

logo_shown() { still_shot && in_palette "$work/logotipo.png"; }
presentation_shown() { still_shot && in_palette "$work/presenta.png"; }
menu_shown() { still_shot && in_palette "$work/menus.png"; }
game_shown() { shot && in_palette "$work/game.png"; }

palette_png "$data/logotipo.pal" "$work/logotipo.png"
palette_png "$data/presenta.pal" "$work/presenta.png"
palette_png "$data/menus.pal" "$work/menus.png"
palette_png "$(find "$data" -maxdepth 1 -iname trompe.pal | head -n 1)" "$work/game.png"
start_xvfb
start_game "$game" "$data"

sleep 1
cpu "notice (a key read every 1 ms)" 5 3
press_key space
within 20 logo_shown || fail "the logo is not shown"
cpu "logo's wait (3000 ms, then 1 ms polls)" 5 3
press_key space
# A key pressed once the picture is shown ends the presentation's wait of 5000 ms.
within 20 presentation_shown || fail "the presentation picture is not shown"
press_key space
within 30 menu_shown || fail "the main menu is not shown"
click_pixel 160 93
if within 10 game_shown; then
  sleep 1
  cpu "game at the default speed (70 Hz)" 5 10
else
  echo "game at the default speed: not measured, the menu's first entry led to no game"
fi
