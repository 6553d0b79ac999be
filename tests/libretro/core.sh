#!/usr/bin/env bash
# The core in a frontend of our own, against the runner: a game played with touches and keys
# gives the runner's frame trace, high scores and last picture for the same input, and the
# session the core kept replays in the runner to the same trace; a game on the RetroPad and the
# mouse replays the same way, and at half the mouse speed moves by halves; a game with the light
# gun gives the runner's frame trace for the same input; without a save folder the high scores live in the save memory
# alone and the core leaves nothing behind; the start-up notice at 500 frames is the runner's at
# the same machine time, pixel for pixel, and so it is 500 frames after a reset. A state saved
# in a game and loaded later, in the same core or in one started afresh, plays on to the same
# pictures, trace and high scores (across the name typed into the table) and a session that
# replays to them; a state cut short or damaged is refused, and the game plays on as before.
# Usage: core.sh CORE FRONTEND RUNNER DATA-DIR
set -euo pipefail
core=$(realpath "$1")
frontend=$(realpath "$2")
runner=$(realpath "$3")
data=$(realpath "$4")
here=$(dirname "$(realpath "$0")")
fixtures=$here/../scenarios/fixtures
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "libretro core: $*" >&2
  exit 1
}

same_picture() { [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]; }

# The core away from the build tree finds its data in the system folder's trompelino.
mkdir -p "$work/core" "$work/system" "$work/tmp"
cp "$core" "$work/core/"
core=$work/core/$(basename "$core")
export TMPDIR=$work/tmp
fresh_data() {
  rm -rf "$work/system/trompelino"
  cp -r "$data" "$work/system/trompelino"
  rm -f "$work/system/trompelino/"*.rec "$work/system/trompelino/"*.png
  if [[ -n ${1:-} ]]; then cp "$1" "$work/system/trompelino/fases.txt"; fi
}
play() {
  local name=$1 frames=$2
  shift 2
  TROMPELINO_TRACE=$work/$name.trace "$frontend" "$core" "$frames" --system-dir "$work/system" \
    --sram-out "$work/$name.records" --shot "$work/$name.ppm" "$@" >"$work/$name.out" ||
    fail "$name: the frontend failed"
}
# In a copy of the data as the core saw it, the records the core started with.
run_runner() {
  local name=$1 records=$2
  rm -rf "$work/run"
  cp -r "$work/system/trompelino" "$work/run"
  cp "$records" "$work/run/records.dat"
  echo "shot $work/$name-runner.png" >>"$work/$name.script"
  (cd "$work/run" && "$runner" --trace "$work/$name-runner.trace" "$work/$name.script" \
    >"$work/$name-runner.out") || fail "$name: the runner failed: $(tail -3 "$work/$name-runner.out")"
}
replay() {
  local name=$1
  "$runner" --data "$work/system/trompelino" --replay "$work/saves/trompelino/last-session.rec" \
    --trace "$work/$name-replay.trace" >/dev/null || fail "$name: the core's session does not replay"
  cmp -s "$work/$name.trace" "$work/$name-replay.trace" ||
    fail "$name: the core's session replays to another trace"
}

# A high score, typed in: the same game as the runner's, frame for frame.
fresh_data "$fixtures/eight-bricks.txt"
mkdir -p "$work/saves"
play high-score 5000 --input "$here/high-score.input" --save-dir "$work/saves" \
  --option trompelino_pointer_input=pointer --runner-script "$work/high-score.script" \
  --sram-in "$here/low-records.dat" --sram-held 4270 "$work/high-score.held"
run_runner high-score "$here/low-records.dat"
grep -q '^level 01' "$work/high-score.trace" || fail "high-score: no game was played"
cmp -s "$work/high-score.trace" "$work/high-score-runner.trace" ||
  fail "high-score: the trace differs from the runner's: $(diff "$work/high-score.trace" "$work/high-score-runner.trace" | head -3)"
cmp -s "$work/high-score.records" "$work/run/records.dat" ||
  fail "high-score: the save memory is not the runner's records.dat"
grep -q 'ABC' "$work/high-score.records" || fail "high-score: the name is not in the save memory"
cmp -s "$work/high-score.held" "$work/high-score.records" ||
  fail "high-score: the save memory did not hold the table the game wrote before it ended"
[[ $(stat -c %s "$work/high-score.records") == 45 ]] || fail "high-score: the save memory is not 45 bytes"
cmp -s "$work/high-score.records" "$work/saves/trompelino/records.dat" ||
  fail "high-score: the save folder's records.dat is not the save memory"
same_picture "$work/high-score.ppm" "$work/high-score-runner.png" ||
  fail "high-score: the last picture is not the runner's"
replay high-score
grep -qx 'shutdown asked' "$work/high-score.out" ||
  fail "high-score: a key after the program ended did not ask the frontend to close"

# The RetroPad and the mouse, and the same high scores kept without a save folder.
fresh_data
rm -rf "$work/saves"
mkdir -p "$work/saves"
play pad 3000 --input "$here/pad-and-mouse.input" --save-dir "$work/saves"
grep -q '^level 01' "$work/pad.trace" || fail "pad: the pad did not start a game"
events=$("$here/../sessions/session-events" "$work/saves/trompelino/last-session.rec")
grep -q ' buttons 2$' <<<"$events" || fail "pad: no right button"
grep -q ' key 27 1$' <<<"$events" || fail "pad: Start is no ESC"
replay pad
# A frontend that answers for one button at a time gets the same game.
cp "$work/pad.trace" "$work/pad-mask.trace"
play pad 3000 --input "$here/pad-and-mouse.input" --save-dir "$work/saves" --no-bitmasks
cmp -s "$work/pad.trace" "$work/pad-mask.trace" || fail "pad: a button at a time plays another game"
# The mouse at half speed: the last two motions (7 pixels apart) move it half as far.
last_step() {
  "$here/../sessions/session-events" "$1" | awk '$2 == "move" { x0 = x; x = $3 } END { print x - x0 }'
}
[[ $(last_step "$work/saves/trompelino/last-session.rec") == 14 ]] ||
  fail "pad: the mouse did not move pixel for pixel"
play slow-mouse 2000 --input "$here/pad-and-mouse.input" --save-dir "$work/saves" \
  --option trompelino_mouse_speed=0.5
[[ $(last_step "$work/saves/trompelino/last-session.rec") == 7 ]] ||
  fail "slow mouse: the mouse speed did not halve the motion"

# The light gun: the same game as the runner's for the same aims and buttons.
fresh_data "$fixtures/eight-bricks.txt"
play light-gun 2500 --input "$here/light-gun.input" --save-dir "$work/saves" \
  --option trompelino_pointer_input=lightgun --runner-script "$work/light-gun.script"
run_runner light-gun "$data/records.dat"
grep -q '^level 01' "$work/light-gun.trace" || fail "light gun: no game was played"
cmp -s "$work/light-gun.trace" "$work/light-gun-runner.trace" ||
  fail "light gun: the trace differs from the runner's: $(diff "$work/light-gun.trace" "$work/light-gun-runner.trace" | head -3)"
grep -q '^press right' "$work/light-gun.script" || fail "light gun: Aux A is no right button"

fresh_data "$fixtures/eight-bricks.txt"
play no-save-folder 5000 --input "$here/high-score.input" \
  --option trompelino_pointer_input=pointer --sram-in "$here/low-records.dat"
cmp -s "$work/no-save-folder.records" "$work/high-score.records" ||
  fail "no save folder: the save memory lost the high score"
[[ -z $(ls -A "$work/tmp") ]] || fail "no save folder: the core left $(ls "$work/tmp") behind"

# The start-up notice, as the runner shows it at the same machine time (500 refreshes).
fresh_data
play notice 500
printf 'wait 7143\n' >"$work/notice.script"
run_runner notice "$data/records.dat"
same_picture "$work/notice.ppm" "$work/notice-runner.png" || fail "notice: the picture is not the runner's"
# The frontend's reset starts the program afresh: 500 refreshes later it shows the same.
play reset 1000 --reset-at 500
same_picture "$work/reset.ppm" "$work/notice-runner.png" || fail "reset: the program did not start afresh"
# Save states. The frames after a state is loaded are played again with the input they had; each
# frame's picture after it, the trace (written afresh from the start of the game the state
# replays) and the session kept are those of the game played without loading.
same_frames() {
  local name=$1 plain=$2 frames=$3
  cmp -s "$work/$plain.trace" "$work/$name.trace" ||
    fail "$name: the trace after loading differs: $(diff "$work/$plain.trace" "$work/$name.trace" | head -3)"
  cmp -s <(tail -n "$frames" "$work/$plain.hashes") <(tail -n "$frames" "$work/$name.hashes") ||
    fail "$name: the pictures after loading differ: $(diff <(tail -n "$frames" "$work/$plain.hashes") <(tail -n "$frames" "$work/$name.hashes") | head -3)"
  replay "$name"
}
# The pad's stick held at the save, its speed carried over the load.
fresh_data
rm -rf "$work/saves"
play state-pad 3000 --input "$here/pad-and-mouse.input" --save-dir "$work/saves" \
  --save-at 1840 "$work/pad.state" --hashes "$work/state-pad.hashes"
play state-pad-again 3000 --input "$here/pad-and-mouse.input" --save-dir "$work/saves" \
  --save-at 1840 "$work/pad.state" --load-at 2500 --hashes "$work/state-pad-again.hashes"
same_frames state-pad-again state-pad 1160
play state-pad-fresh 3000 --input "$here/pad-and-mouse.input" --save-dir "$work/saves" \
  --save-at 1840 "$work/pad.state" --load-at 2900 --fresh --hashes "$work/state-pad-fresh.hashes"
same_frames state-pad-fresh state-pad 1160
# Saved in the game, loaded in a core started afresh after the name was typed into the table:
# the high scores go back with the state, and the name goes in once.
fresh_data "$fixtures/eight-bricks.txt"
play state-score 5000 --input "$here/high-score.input" --save-dir "$work/saves" \
  --option trompelino_pointer_input=pointer --sram-in "$here/low-records.dat" \
  --save-at 2500 "$work/score.state" --hashes "$work/state-score.hashes"
play state-score-fresh 5000 --input "$here/high-score.input" --save-dir "$work/saves" \
  --option trompelino_pointer_input=pointer --sram-in "$here/low-records.dat" \
  --save-at 2500 "$work/score.state" --load-at 5000 --fresh --hashes "$work/state-score-fresh.hashes"
same_frames state-score-fresh state-score 2500
cmp -s "$work/state-score-fresh.records" "$work/high-score.records" ||
  fail "state-score-fresh: the high scores after loading are not the game's"
cmp -s "$work/saves/trompelino/records.dat" "$work/high-score.records" ||
  fail "state-score-fresh: records.dat after loading is not the game's"
# Saved before the first frame and loaded in the same core once the game had written a new table:
# the game starts afresh on the table of then, not on the one written since.
play state-score-start 5000 --input "$here/high-score.input" --save-dir "$work/saves" \
  --option trompelino_pointer_input=pointer --sram-in "$here/low-records.dat" \
  --save-at 0 "$work/score-start.state" --load-at 4300 --hashes "$work/state-score-start.hashes"
same_frames state-score-start state-score 5000
# Saved after the program ended, on its last screen, and loaded before the key that closes it:
# the screen stays, and the key, played again, asks the frontend to close.
play state-ended 5000 --input "$here/high-score.input" --save-dir "$work/saves" \
  --option trompelino_pointer_input=pointer --sram-in "$here/low-records.dat" \
  --save-at 4800 "$work/ended.state" --load-at 4850 --fresh --hashes "$work/state-ended.hashes"
same_frames state-ended state-score 200
grep -qx 'shutdown asked' "$work/state-ended.out" ||
  fail "state-ended: a key after the load did not ask the frontend to close"
# A state cut short, one with a byte changed and one saved on other levels are refused: the
# game plays on untouched.
fresh_data
rm -rf "$work/saves"
head -c 200 "$work/pad.state" >"$work/short.state"
cp "$work/pad.state" "$work/changed.state"
printf '\x07' | dd of="$work/changed.state" bs=1 seek=150 conv=notrunc status=none
cp "$work/score.state" "$work/foreign.state"
for damaged in short changed foreign; do
  play "state-$damaged" 3000 --input "$here/pad-and-mouse.input" --save-dir "$work/saves" \
    --refuse-at 2000 "$work/$damaged.state" --hashes "$work/state-$damaged.hashes"
  same_frames "state-$damaged" state-pad 3000
done
# A state saved before the first frame starts the game afresh on the high scores of then.
rm -rf "$work/saves"
play state-start 1200 --input "$here/pad-and-mouse.input" --save-dir "$work/saves" \
  --sram-in "$here/low-records.dat" --hashes "$work/state-start.hashes"
play state-start-again 1200 --input "$here/pad-and-mouse.input" --save-dir "$work/saves" \
  --sram-in "$here/low-records.dat" --save-at 0 "$work/start.state" --load-at 1000 \
  --hashes "$work/state-start-again.hashes"
same_frames state-start-again state-start 1200
echo "libretro core: ok"
