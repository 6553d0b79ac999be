#!/usr/bin/env bash
# The window plays a mod of the player's by its name: `--mod rojo` finds mods/Rojo of the
# player's folder (letter case aside), shows the mod's own logo, and the session it records names
# that mod and its table's folder, scores/NAME-DIGEST. (A run that plays no game keeps no session
# of its own, so this one is recorded with --record.)
# Usage: mods-window.sh GAME DATA-DIR
set -euo pipefail

game=$(realpath "$1")
data=$(realpath "$2")
source "$(dirname "$0")/x11.sh"

cp -r "$data" "$work/player"
rm -f "$work/player"/*.rec "$work/player"/*.png
mkdir -p "$work/player/mods/Rojo"
# A logo of one colour: the first entry of the logo's palette that is not black.
index=$(od -An -tu1 -v -w3 "$data/logotipo.pal" | awk '$1 + $2 + $3 > 60 { print NR - 1; exit }')
colour=$(od -An -tu1 -v -w3 -j $((index * 3)) -N 3 "$data/logotipo.pal" |
  awk '{ printf "#%02X%02X%02X", int(($1 * 255 + 31) / 63), int(($2 * 255 + 31) / 63), int(($3 * 255 + 31) / 63) }')
head -c 64000 /dev/zero | tr '\0' "$(printf "\\$(printf '%03o' "$index")")" >"$work/player/mods/Rojo/logotipo.dib"

start_xvfb
start_game "$game" "$work/player" --mod rojo --record "$work/session.rec"
press_key space
logo_shown() { still_shot && at_least "$(share "$colour" 3%)" 0.95; }
within 10 logo_shown || fail "the mod's logo is not shown (colour $colour)"
xdotool windowclose "$window"
game_end 10
[[ $code == 0 ]] || fail "the game ended with $code: $(cat "$work/stderr")"
grep -qx "mod $work/data/mods/Rojo" "$work/session.rec" ||
  fail "the session does not name the mod: $(head -n 8 "$work/session.rec")"
grep -Eqx "folder $work/data/scores/Rojo-[0-9a-f]{12}" "$work/session.rec" ||
  fail "the session does not name the mod's table folder"
echo "mods in the window: passed"
