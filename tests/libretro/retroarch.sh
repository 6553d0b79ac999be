#!/usr/bin/env bash
# Debian's RetroArch under Xvfb with the installed core (staged with DESTDIR), a configuration of
# its own in a temporary folder: started without content, its screenshot after 500 frames is
# the runner's picture at the same machine time, pixel for pixel, and its save file is the
# 45-byte records.dat; then it plays an input movie of a game on the RetroPad and the mouse
# (made by our frontend from the same input) to the frontend's last picture and frame trace, and
# the session the core kept replays in the runner to that trace; a movie of a game with the
# light gun (the core option set) plays to the frontend's trace; rewind and run-ahead are kept
# off for the core; a state our frontend saved in a game loads in it, and one it saves there
# and loads again gives, frame for frame through its frame advance, the pictures it gave after
# the save, which are our frontend's, and the trace and session of that game; and keys typed and
# the mouse moved in its window reach the game.
# Usage: retroarch.sh BUILD-DIR FRONTEND RUNNER
set -euo pipefail
build=$(realpath "$1")
frontend=$(realpath "$2")
runner=$(realpath "$3")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "retroarch: $*" >&2
  [[ -f $work/log ]] && grep -E '\[(ERROR|WARN)\]' "$work/log" | sed 's/^/  retroarch: /' >&2
  exit 1
}

DESTDIR=$work/stage cmake --install "$build" --prefix /usr >"$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"
usr=$work/stage/usr
core=$(echo "$usr"/lib/*/libretro/trompelino_libretro.so)
[[ -f $core ]] || fail "the install has no core in lib/<multiarch>/libretro"
[[ -f $usr/share/libretro/info/trompelino_libretro.info ]] || fail "the install has no .info"

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")

mkdir -p "$work/home" "$work/saves" "$work/system" "$work/shots"
# No menu, no audio, nothing saved back; unthrottled, since no one watches.
cat >"$work/retroarch.cfg" <<CFG
video_driver = "gl"
video_vsync = "false"
video_threaded = "false"
video_fullscreen = "false"
video_gpu_screenshot = "false"
audio_driver = "null"
audio_enable = "false"
audio_sync = "false"
input_driver = "x"
joypad_driver = "null"
menu_driver = "rgui"
pause_nonactive = "false"
config_save_on_exit = "false"
savefile_directory = "$work/saves"
savestate_directory = "$work/saves"
system_directory = "$work/system"
screenshot_directory = "$work/shots"
libretro_info_path = "$usr/share/libretro/info"
libretro_directory = "$(dirname "$core")"
CFG
retroarch_run() {
  local frames=$1 shot=$2
  shift 2
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config timeout 120 retroarch \
    --config "$work/retroarch.cfg" -L "$core" --max-frames="$frames" --max-frames-ss \
    --max-frames-ss-path="$shot" --verbose "$@" >"$work/log" 2>&1 || fail "RetroArch failed"
  [[ -f $shot ]] || fail "RetroArch took no screenshot"
}

# The start-up notice at 500 refreshes, 7143 ms of machine time.
retroarch_run 500 "$work/notice.png"
mkdir "$work/run"
cp -r "$usr/share/trompelino/." "$work/run/"
printf 'wait 7143\nshot %s\n' "$work/notice-runner.png" >"$work/notice.script"
(cd "$work/run" && "$runner" "$work/notice.script" >/dev/null) || fail "the runner failed"
[[ $(compare -metric AE "$work/notice.png" "$work/notice-runner.png" null: 2>&1) == 0 ]] ||
  fail "the screenshot is not the runner's picture"
grep -q 'Content ran for a total of' "$work/log" || fail "RetroArch did not run the core"
cmp -s "$work/saves/Trompelino.srm" "$usr/share/trompelino/records.dat" ||
  fail "the save file is not the installed records.dat"

# A game from an input movie, as our frontend played it.
rm -rf "$work/saves/"*
TROMPELINO_TRACE=$work/frontend.trace "$frontend" "$core" 3000 \
  --input "$here/pad-and-mouse.input" --movie "$work/pad.bsv" --shot "$work/frontend.ppm" \
  >/dev/null || fail "the frontend failed"
TROMPELINO_TRACE=$work/retroarch.trace retroarch_run 3000 "$work/game.png" -P "$work/pad.bsv"
grep -q 'Starting movie playback' "$work/log" || fail "RetroArch did not play the movie"
grep -q '^level 01' "$work/retroarch.trace" || fail "the movie played no game"
cmp -s "$work/retroarch.trace" "$work/frontend.trace" ||
  fail "the game in RetroArch is not the frontend's: $(diff "$work/retroarch.trace" "$work/frontend.trace" | head -3)"
[[ $(compare -metric AE "$work/game.png" "$work/frontend.ppm" null: 2>&1) == 0 ]] ||
  fail "the last picture in RetroArch is not the frontend's"
"$runner" --data "$usr/share/trompelino" --replay "$work/saves/trompelino/last-session.rec" \
  --trace "$work/replay.trace" >/dev/null || fail "the session RetroArch's core kept does not replay"
cmp -s "$work/replay.trace" "$work/retroarch.trace" || fail "the session replays to another trace"
# A game with the light gun, the core option set in RetroArch's options file.
rm -rf "$work/saves/"*
TROMPELINO_TRACE=$work/gun-frontend.trace "$frontend" "$core" 2500 \
  --input "$here/light-gun.input" --option trompelino_pointer_input=lightgun \
  --movie "$work/gun.bsv" >/dev/null || fail "the frontend failed with the light gun"
echo 'trompelino_pointer_input = "lightgun"' >"$work/options.cfg"
printf 'global_core_options = "true"\ncore_options_path = "%s"\n' "$work/options.cfg" \
  >>"$work/retroarch.cfg"
TROMPELINO_TRACE=$work/gun.trace retroarch_run 2500 "$work/gun.png" -P "$work/gun.bsv"
grep -q '^level 01' "$work/gun.trace" || fail "the light gun's movie played no game"
cmp -s "$work/gun.trace" "$work/gun-frontend.trace" ||
  fail "the light gun's game in RetroArch is not the frontend's: $(diff "$work/gun.trace" "$work/gun-frontend.trace" | head -3)"
sed -i '/^global_core_options/d; /^core_options_path/d' "$work/retroarch.cfg"
# The core's states replay the game, and its description says they are basic: RetroArch keeps
# rewind and run-ahead, which load a state every frame, off for it.
cp "$work/retroarch.cfg" "$work/every-frame.cfg"
printf 'rewind_enable = "true"\nrun_ahead_enabled = "true"\nrun_ahead_frames = "1"\n' \
  >>"$work/every-frame.cfg"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config timeout 120 retroarch \
  --config "$work/every-frame.cfg" -L "$core" --max-frames=100 --verbose >"$work/log" 2>&1 ||
  fail "RetroArch failed with rewind and run-ahead asked for"
grep -q 'Rewind unavailable' "$work/log" || fail "RetroArch offered rewind"
grep -q 'Run-Ahead unavailable' "$work/log" || fail "RetroArch offered run-ahead"

# Save states through RetroArch's command interface (UDP on a free port). Paused, each command
# comes with a frame advance, as RetroArch takes a state's command only in a frame it runs: a
# save is of the frame before the advance, a load replaces the frame advanced. A command counts
# only after a while without it: each is sent with a status request, whose answer says it was
# taken, and the next waits a tenth of a second more; a save or a load is given time to finish
# while paused. Our frontend's
# state, in a game the pad started (no input after it: the ball plays on alone), is the first
# one loaded.
rm -rf "$work/saves/"*
mkdir -p "$work/shots" "$work/states"
head -n 13 "$here/pad-and-mouse.input" >"$work/start.input"
grep -q '^1604 pad b up$' "$work/start.input" || fail "the game's start is not where it was"
"$frontend" "$core" 1611 --input "$work/start.input" --save-at 1610 "$work/saves/Trompelino.state" \
  >/dev/null || fail "the frontend saved no state"
for frames in 1649 1669; do
  TROMPELINO_TRACE=$work/states/$frames.trace "$frontend" "$core" "$frames" \
    --input "$work/start.input" --shot "$work/states/$frames.ppm" >/dev/null ||
    fail "the frontend failed"
done
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cp "$work/retroarch.cfg" "$work/states.cfg"
printf 'network_cmd_enable = "true"\nnetwork_cmd_port = "%s"\nquit_press_twice = "false"\n' "$port" \
  >>"$work/states.cfg"
rm -f "$work/shots/"*
TROMPELINO_TRACE=$work/states/retroarch.trace HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
  timeout 120 retroarch --config "$work/states.cfg" -L "$core" --verbose >"$work/log" 2>&1 &
retroarch_pid=$!
for _ in $(seq 100); do grep -q 'command_interface' "$work/log" && break; sleep 0.1; done
grep -q 'command_interface' "$work/log" || fail "RetroArch's command interface did not come up"
sleep 0.5
command() {
  python3 -c 'import socket, sys, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(20)
for command in sys.argv[2:]:
    for part in (command.replace("\\n", "\n"), "GET_STATUS"):
        s.sendto(part.encode(), ("127.0.0.1", int(sys.argv[1])))
    s.recvfrom(4096)
    time.sleep(0.1)' "$port" "$@" || fail "RetroArch did not answer $*"
}
advance() { command $(for _ in $(seq "$1"); do echo FRAMEADVANCE; done); }
shot() {
  command SCREENSHOT
  local taken=
  for _ in $(seq 50); do
    taken=$(find "$work/shots" -name '*.png' | head -1)
    [[ -n $taken ]] && break
    sleep 0.1
  done
  [[ -n $taken ]] || fail "RetroArch took no screenshot for $1"
  sleep 0.2
  mv "$taken" "$work/states/$1.png"
}
command PAUSE_TOGGLE
command 'FRAMEADVANCE\nLOAD_STATE'
sleep 1
advance 29
shot loaded
command 'FRAMEADVANCE\nSAVE_STATE'
sleep 1
advance 9
shot after-save-10
advance 20
shot after-save-30
command 'FRAMEADVANCE\nLOAD_STATE'
sleep 1
advance 10
shot after-load-10
advance 20
shot after-load-30
# Quit (taken, as the states' commands, in a frame advance; no frame is run): RetroArch unloads
# the core, which keeps the session. It answers nothing then.
printf 'FRAMEADVANCE\nQUIT' >"/dev/udp/127.0.0.1/$port"
wait "$retroarch_pid" || fail "RetroArch failed with states"
grep -q '\[State\]: Saving state' "$work/log" || fail "RetroArch saved no state"
[[ $(grep -c '\[State\]: Loading state' "$work/log") -ge 2 ]] || fail "RetroArch loaded no state"
picture_is() { [[ $(compare -metric AE "$work/states/$1.png" "$2" null: 2>&1) == 0 ]]; }
picture_is after-save-10 "$work/states/1649.ppm" ||
  fail "the picture 10 frames after the save is not the game's"
picture_is after-save-30 "$work/states/1669.ppm" ||
  fail "the picture 30 frames after the save is not the game's"
picture_is after-load-10 "$work/states/after-save-10.png" ||
  fail "the picture 10 frames after the load is not the one after the save"
picture_is after-load-30 "$work/states/after-save-30.png" ||
  fail "the picture 30 frames after the load is not the one after the save"
! picture_is loaded "$work/states/after-save-30.png" || fail "the game did not move"
cmp -s "$work/states/retroarch.trace" "$work/states/1669.trace" ||
  fail "the trace after the load is not the game's: $(diff "$work/states/retroarch.trace" "$work/states/1669.trace" | head -3)"
"$runner" --data "$usr/share/trompelino" --replay "$work/saves/trompelino/last-session.rec" \
  --trace "$work/states/replay.trace" >/dev/null || fail "the session after the load does not replay"
cmp -s "$work/states/replay.trace" "$work/states/1669.trace" ||
  fail "the session after the load replays to another trace"

# The keyboard and the mouse through RetroArch's X input, Game Focus on (its hotkeys off): keys
# typed into its window and the mouse moved over it reach the game, as the session shows.
rm -rf "$work/saves/"*
echo 'input_auto_game_focus = "1"' >>"$work/retroarch.cfg"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config timeout 120 retroarch \
  --config "$work/retroarch.cfg" -L "$core" --max-frames=3000 --verbose >"$work/log" 2>&1 &
retroarch_pid=$!
window=$(timeout 30 xdotool search --sync --name RetroArch | head -1) || fail "no RetroArch window"
xdotool mousemove --window "$window" 100 100
for _ in 1 2 3; do
  xdotool key space
  sleep 0.3
  xdotool mousemove_relative 6 0
done
wait "$retroarch_pid" || fail "RetroArch failed"
events=$("$here/../sessions/session-events" "$work/saves/trompelino/last-session.rec") ||
  fail "the session RetroArch's core kept cannot be read"
grep -q ' key 32 57$' <<<"$events" || fail "no key typed in RetroArch reached the game"
grep -Eq ' move [0-9]+ [0-9]+$' <<<"$events" || fail "the mouse in RetroArch moved nothing"
echo "retroarch: ok"
