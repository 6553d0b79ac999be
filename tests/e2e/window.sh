#!/usr/bin/env bash
# The game in its window on a virtual X server, driven by real X input events: the start-up
# notice is shown, a key brings the logo, and closing the window as a window manager does ends
# the game with exit code 0, the notice left on standard output in UTF-8. A second run is ended
# by SIGINT, also with exit code 0. A run-time error is kept on screen until a key.
# Usage: window.sh GAME DATA-DIR CLOSE-WINDOW
set -euo pipefail

game=$(realpath "$1")
data=$(realpath "$2")
close_window=$(realpath "$3")
source "$(dirname "$0")/x11.sh"

# The text-mode notice: mostly black, light grey text in the upper part, nothing at the bottom.
notice_shown() {
  shot || return 1
  at_least "$(share black 8%)" 0.85 &&
    at_least "$(share 'rgb(170,170,170)' 8% north 75%)" 0.02 &&
    at_least "$(share black 8% south 20%)" 0.999
}

# The logo fully faded in: a picture, not the notice, in the colours of logotipo.pal.
logo_shown() {
  still_shot || return 1
  at_least 0.85 "$(share black 8%)" && in_palette "$work/logotipo.png"
}

palette_png "$data/logotipo.pal" "$work/logotipo.png"
start_xvfb

start_game "$game" "$data"
within 10 notice_shown || fail "the notice is not shown"
press_key space
within 20 logo_shown || fail "the logo is not shown after a key"
"$close_window" "$window" || fail "cannot send the window its close message"
game_end 10
[[ $code == 0 ]] || fail "closing the window ended the game with exit code $code"
for line in "    Trompelino Versión 1.0.                  12 - V - 1998   " \
  "──────────────────────────────────────────────────────────── " \
  "                          Pulsa una tecla para empezar "; do
  grep -qxF -- "$line" "$work/stdout" || fail "standard output lacks the line \"$line\""
done
if grep -q $'\r' "$work/stdout"; then fail "standard output has carriage returns"; fi

start_game "$game" "$data"
within 10 notice_shown || fail "the notice is not shown in the second run"
kill -INT "$game_pid"
game_end 10
[[ $code == 0 ]] || fail "SIGINT ended the game with exit code $code"

# A run-time error (a picture cut short) stays on screen, its report and file over the picture,
# until a key; standard error names the file.
cp -r "$data" "$work/short"
truncate -s 1000 "$work/short/logotipo.dib"
start_game "$game" "$work/short"
within 10 notice_shown || fail "the notice is not shown before the error"
press_key space
within 10 eval '[[ $(xdotool getwindowname "$window") == "Trompelino - pulsa una tecla" ]]' ||
  fail "the window does not keep the run-time error"
sleep 1
game_alive || fail "the window closed at the run-time error"
shot || fail "no screenshot of the error"
at_least "$(share 'rgb(255,255,85)' 2%)" 0.002 || fail "the error is not shown over the picture"
grep -qF "the run-time error 100 came while reading $work/data/logotipo.dib" "$work/stderr" ||
  fail "standard error does not name the file"
grep -q "^Runtime error 100 at " "$work/stdout" || fail "no report on standard output"
press_key space
game_end 10
[[ $code == 100 ]] || fail "the run-time error ended the game with exit code $code"

echo "window test: passed"
