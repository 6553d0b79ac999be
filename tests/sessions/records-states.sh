#!/usr/bin/env bash
# Sessions that replay whatever the data started from. A game of eighty points is recorded on a
# records.dat that is as delivered, missing, empty, short, read-only or unreadable, and replayed
# from another folder: the replay is the same run (status 0, the same frame trace) and gives back
# the records.dat the run ended with; with none at the end, --records says so and is no failure.
# A session longer than the runner's default time limit replays to its end, and one whose
# outcome was changed is reported as another game (status 3).
# Usage: records-states.sh RUNNER DATA-DIR SCENARIOS-DIR
set -euo pipefail
runner=$(realpath "$1") data=$(realpath "$2") scenarios=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/records-states.XXXXXX")
trap 'chmod -R u+rw "$work" 2>/dev/null; rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  sed 's/^/  err: /' "$work/err" >&2
  failed=1
}

# record NAME SCRIPT SETUP: SCRIPT recorded in a fresh copy of the data, after the shell code
# SETUP ran there; the session, trace and final records.dat are kept as $work/NAME.*.
record() {
  local name=$1 script=$2 setup=$3
  rm -rf "$work/play"
  mkdir "$work/play"
  cp -R "$data"/. "$work/play"/
  rm -f "$work/play"/*.rec "$work/play"/*.png
  chmod -R u+w "$work/play"
  cp "$scenarios/fixtures/eight-bricks.txt" "$work/play/fases.txt"
  (cd "$work/play" && eval "$setup")
  (cd "$work/play" && "$runner" --time-limit 900000 --record "$work/$name.rec" \
    --trace "$work/$name.trace" "$script") >/dev/null 2>"$work/err" || true
  chmod u+rw "$work/play/records.dat" 2>/dev/null || true
  # A table the run could not read is given back as the run saw it: empty.
  if [[ $name == unreadable ]]; then
    : >"$work/$name.records"
  elif [[ -e $work/play/records.dat ]]; then
    cp "$work/play/records.dat" "$work/$name.records"
  fi
}

# replay NAME: replayed from an empty folder, as the session finds its data by itself.
replay() {
  local name=$1 rc=0
  mkdir -p "$work/elsewhere"
  rm -f "$work/$name.out-records"
  (cd "$work/elsewhere" && "$runner" --replay "$work/$name.rec" --trace "$work/$name.replayed" \
    --records "$work/$name.out-records") >/dev/null 2>"$work/err" || rc=$?
  echo $rc
}

eighty=$scenarios/scores/a-game-of-eighty.script
states=(
  "as delivered|:"
  "missing|rm records.dat"
  "empty|: >records.dat"
  "short|printf '\\x03ABC\\x00\\x00\\x00\\x64\\x00\\x01Z' >records.dat"
  "read-only|chmod 444 records.dat"
  "unreadable|chmod 000 records.dat"
)
for entry in "${states[@]}"; do
  state=${entry%%|*} setup=${entry#*|} name=${entry%%|*}
  name=${name// /-}
  record "$name" "$eighty" "$setup"
  [[ -s $work/$name.rec ]] || { fail "$state: no session was recorded"; continue; }
  rc=$(replay "$name")
  if [[ $rc != 0 ]]; then
    fail "$state: the replay ended with status $rc"
  elif ! cmp -s "$work/$name.trace" "$work/$name.replayed"; then
    fail "$state: the replay's trace differs"
  elif [[ -e $work/$name.records ]] && ! cmp -s "$work/$name.records" "$work/$name.out-records"; then
    fail "$state: the replay ended with another records.dat"
  elif [[ ! -e $work/$name.records ]] &&
    { [[ -e $work/$name.out-records ]] || ! grep -q 'no records.dat' "$work/err"; }; then
    fail "$state: --records does not say that the replay ended with no records.dat"
  fi
done

# Twelve minutes in the menu: longer than the runner's default time limit.
printf 'include %s/include/to-menu.script\nwait 720000\nkey esc\nuntil exit\n' "$scenarios" \
  >"$work/long.script"
record long "$work/long.script" ":"
rc=$(replay long)
[[ $rc == 0 ]] || fail "a session of twelve minutes: the replay ended with status $rc"

# The outcome changed: another game.
sed -E 's/^outcome ([0-9]+) /outcome 1\1 /' "$work/as-delivered.rec" >"$work/other.rec"
rc=$(replay other)
if [[ $rc != 3 ]] || ! grep -q 'became another game' "$work/err"; then
  fail "a session with another outcome: status $rc, not 3"
fi
exit $failed
