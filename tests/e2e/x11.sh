# Sourced by the window test and the window benchmark: a virtual X server of its own, the game
# started in it from a fresh copy of the data folder, and screenshots of its window. Sets `work`
# (a temporary folder removed on exit, with Xvfb and the game) and, once started, DISPLAY,
# game_pid and window.

work=$(mktemp -d)
# The window's settings file of each run is the run's own, never the player's.
export XDG_CONFIG_HOME=$work/config
xvfb_pid=
game_pid=
window=

x11_cleanup() {
  if [[ -n $game_pid ]]; then kill "$game_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap x11_cleanup EXIT

fail() {
  echo "${0##*/}: $*" >&2
  if [[ -s $work/stderr ]]; then sed 's/^/  game stderr: /' "$work/stderr" >&2; fi
  # Kept where the test's caller says (the build tree, under ctest), else beside the caller.
  if [[ -f $work/shot.png ]]; then
    local keep=${TROMPELINO_E2E_KEEP:-$PWD}
    mkdir -p "$keep"
    cp "$work/shot.png" "$keep/last-shot.png"
    echo "  last screenshot: $keep/last-shot.png" >&2
  fi
  exit 1
}

now_us() { echo "${EPOCHREALTIME/./}"; }

# within SECONDS COMMAND...: true once the command succeeds, tried every 0.1 s until then.
within() {
  local deadline=$(($(now_us) + $1 * 1000000))
  shift
  while ! "$@"; do
    (($(now_us) < deadline)) || return 1
    sleep 0.1
  done
}

# A new display, whichever number is free; its number is known once it accepts clients.
start_xvfb() {
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$work/display" \
    2>"$work/xvfb.log" &
  xvfb_pid=$!
  within 20 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n 1 "$work/display")"
  # Xvfb repeats held keys; a key pressed here must arrive once.
  xset r off
}

# source_folder DATA-DIR: $work/source, a copy of the data folder without sessions or
# screenshots, its table five records of no points (one letter each): any game makes it.
source_folder() {
  mkdir "$work/source"
  cp -r "$1/." "$work/source"
  rm -rf "$work/source"/*.rec "$work/source"/*.png "$work/source/sessions"
  printf '\x01A\0\0\0\0\0\0\0\x01B\0\0\0\0\0\0\0\x01C\0\0\0\0\0\0\0\x01D\0\0\0\0\0\0\0\x01E\0\0\0\0\0\0\0' \
    >"$work/source/records.dat"
}

# replays_the_same RUNNER: the headless replay of $work/session.rec on $work/source ends with
# exit 0 and gives the window's trace ($work/window.trace) line for line and its records.dat
# byte for byte.
replays_the_same() {
  (cd "$work/source" && "$1" --replay "$work/session.rec" --trace "$work/replay.trace" \
    --records "$work/replay.records") >"$work/replay.out" 2>"$work/replay.err" ||
    fail "the headless replay failed: $(cat "$work/replay.err")"
  [[ $(tail -n 1 "$work/replay.out") == "exit 0" ]] || fail "the replay did not end with exit 0"
  cmp -s "$work/window.trace" "$work/replay.trace" ||
    fail "the headless replay's trace differs: $(diff "$work/window.trace" "$work/replay.trace" | head -n 5)"
  cmp -s "$work/data/records.dat" "$work/replay.records" ||
    fail "the headless replay's records.dat differs"
}

game_alive() { kill -0 "$game_pid" 2>/dev/null; }
game_ended() { ! game_alive; }

find_window() {
  game_alive || fail "the game ended before its window appeared"
  window=$(xdotool search --all --onlyvisible --pid "$game_pid" --name '^Trompelino$' 2>/dev/null |
    head -n 1)
  [[ -n $window ]]
}

# start_game GAME DATA-DIR [OPTION...]: the game on a fresh copy of the data folder, in a window
# of $game_window (960x800, 3 x 4 window pixels a pixel, unless set; empty: the game's own
# choice), its window found. The window's settings start from none, unless keep_settings is set,
# and the data folder ($game_data, else $work/data) from DATA-DIR, unless keep_data is set (then it
# is the last run's).
start_game() {
  local folder=${game_data-$work/data}
  if [[ -z ${keep_data-} ]]; then
    rm -rf "$folder"
    mkdir -p "$(dirname "$folder")"
    cp -r "$2" "$folder"
  fi
  [[ -n ${keep_settings-} ]] || rm -rf "$XDG_CONFIG_HOME"
  local size=()
  [[ -n ${game_window-960x800} ]] && size=(--window "${game_window-960x800}")
  # In a subshell, as a shell runs a command: a bare background job would ignore SIGINT.
  (exec "$1" --data "$folder" "${size[@]}" "${@:3}") >"$work/stdout" 2>"$work/stderr" &
  game_pid=$!
  within 20 find_window || fail "no window appeared"
}

# name_and_leave NAME: at the high scores after a game, NAME typed and the table left, then the
# program left from the menu and its closing screen.
name_and_leave() {
  sleep 3
  xdotool type --delay 150 "$1"
  press_key Return
  sleep 2.5
  press_key space
  sleep 3
  press_key Escape
  leave_closing_screen
}

# The program has ended on its closing screen, which the window keeps until a key: the key.
leave_closing_screen() {
  within 10 eval '[[ $(xdotool getwindowname "$window") == "Trompelino - pulsa una tecla" ]]' ||
    fail "the window does not keep the closing screen"
  press_key space
}

# Waits SECONDS at most for the game to end; its exit code goes to `code`.
game_end() {
  within "$1" game_ended || fail "the game did not end"
  code=0
  wait "$game_pid" || code=$?
  game_pid=
}

# A key as the keyboard types it (XTEST), into the game's window.
press_key() {
  xdotool windowfocus --sync "$window"
  xdotool key "$1"
}

# A left click at screen pixel (X, Y) of the 320 x 200 frame, in the default 960 x 800 window.
click_pixel() {
  xdotool mousemove --window "$window" $(($1 * 3 + 1)) $(($2 * 4 + 1))
  sleep 0.1
  xdotool mousedown 1
  sleep 0.1
  xdotool mouseup 1
}

shot() { timeout 10 import -window "$window" "$work/shot.png" 2>/dev/null; }

# A screenshot of a still picture: two taken 0.2 s apart show the same (no fade under way).
still_shot() {
  shot || return 1
  mv "$work/shot.png" "$work/before.png"
  sleep 0.2
  shot || return 1
  [[ $(compare -metric AE "$work/before.png" "$work/shot.png" null: 2>&1 || true) == 0 ]]
}

# A still picture other than the last one this found: the next screen has come and finished
# fading in.
next_picture() {
  still_shot || return 1
  if [[ -f $work/last-picture.png ]] &&
    [[ $(compare -metric AE "$work/last-picture.png" "$work/shot.png" null: 2>&1 || true) == 0 ]]; then
    return 1
  fi
  cp "$work/shot.png" "$work/last-picture.png"
}

# share COLOUR FUZZ [north|south PART]: share (0..1) of the last screenshot's pixels within FUZZ
# of COLOUR, in its top or bottom PART.
share() {
  convert "$work/shot.png" -gravity "${3:-north}" -crop "100%x${4:-100%}+0+0" +repage \
    -fuzz "$2" -transparent "$1" -alpha extract -negate -format '%[fx:mean]' info:
}
at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a >= b) }'; }

# palette_png PAL PNG: a palette file's 256 colours as a picture, each 6-bit value on 8 bits.
palette_png() {
  {
    echo "P3 256 1 255"
    od -An -tu1 -v -w3 "$1" | head -n 256 |
      awk '{ for (i = 1; i <= 3; ++i) printf "%d ", int(($i * 255 + 31) / 63); print "" }'
  } >"$work/palette.ppm"
  convert "$work/palette.ppm" "$2"
}

# in_palette PNG: all but 1% of the last screenshot's pixels are colours of that palette.
in_palette() {
  local off
  convert "$work/shot.png" -dither None -remap "$1" "$work/remapped.png" || return 1
  off=$(compare -metric AE -fuzz 2% "$work/shot.png" "$work/remapped.png" null: 2>&1 || true)
  [[ $off =~ ^[0-9]+$ ]] || return 1
  local pixels
  pixels=$(identify -format '%[fx:w*h]' "$work/shot.png")
  ((off * 100 < pixels))
}
