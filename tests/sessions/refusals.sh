#!/usr/bin/env bash
# What a replay refuses, and what it never touches. A damaged session is refused with its line
# before anything runs; data that differ from the session's are refused with the names of the
# files, and replayed with --force; a replay of a game with a new high score leaves the data
# folder as it was, records.dat too.
# Usage: refusals.sh RUNNER DATA-DIR SESSION.rec
set -euo pipefail

runner=$1
session=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$2" "$work/data"
rm -f "$work/data"/*.rec "$work/data"/*.png
fail() {
  echo "refusals: $*" >&2
  exit 1
}
replay() { (cd "$work/data" && "$runner" --replay "$@" >"$work/out" 2>"$work/err"); }

# refused FILE LINE TEXT: the replay of FILE exits 2, naming LINE and TEXT, having run nothing.
refused() {
  local status=0
  replay "$1" || status=$?
  [[ $status == 2 ]] || fail "$1: status $status, not 2"
  grep -qF "$1:$2: $3" "$work/err" || fail "$1: not refused at line $2 for \"$3\": $(cat "$work/err")"
  [[ ! -s $work/out ]] || fail "$1: something ran: $(head -n 3 "$work/out")"
}

lines=$(wc -l <"$session")
events=$(grep -n '^[0-9]' "$session" | head -n 3 | tail -n 1 | cut -d: -f1)
sed '1s/ 1$/ 9/' "$session" >"$work/version.rec"
refused "$work/version.rec" 1 "a session of version 9"
sed "${events}s/^\([0-9]*\) /\1 bogus /" "$session" >"$work/bad-line.rec"
refused "$work/bad-line.rec" "$events" "not an event"
sed "${events}s/^[0-9]*/0/" "$session" >"$work/time-back.rec"
refused "$work/time-back.rec" "$events" "the time goes back"
# Cut short, its program killed: replayed as far as it was recorded, with its own status.
head -n $((lines - 1)) "$session" >"$work/cut.rec"
status=0
replay "$work/cut.rec" || status=$?
[[ $status == 4 ]] || fail "a session cut short: status $status, not 4: $(cat "$work/err")"
grep -qF "the session was cut short" "$work/err" || fail "a session cut short says nothing"
grep -q '^stopped ' "$work/out" || fail "a session cut short is not replayed"
# A recording killed in the middle of its run: its input reached the file as the run went (a line
# every half second at least), and replays as far as it went.
printf '%s\n' 'key space' 'until dac logotipo.pal within 5000' 'key space' \
  'until dac presenta.pal within 10000' 'key space' 'until dac menus.pal within 10000' \
  'wait 86400000' >"$work/long.script"
(cd "$work/data" && exec "$runner" --time-limit 90000000 --record "$work/killed.rec" \
  "$work/long.script" >/dev/null) &
recording=$!
for ((tries = 0; tries < 100; ++tries)); do
  grep -q '^e ' "$work/killed.rec" 2>/dev/null && break
  sleep 0.1
done
kill -KILL "$recording"
wait "$recording" 2>/dev/null || true
grep -q '^e ' "$work/killed.rec" || fail "a recording killed after 10 s has written no events"
status=0
replay "$work/killed.rec" || status=$?
[[ $status == 4 ]] || fail "a killed recording: status $status, not 4: $(cat "$work/err")"

cp "$work/data/records.dat" "$work/records-before"
printf 'other art' >"$work/data/Bola.spr"
status=0
replay "$session" || status=$?
[[ $status == 2 ]] || fail "data that differ: status $status, not 2"
grep -qF "differ from the session's: Bola.spr (--force" "$work/err" || fail "Bola.spr is not named: $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "data that differ: something ran"
status=0
replay "$session" --force || status=$?
grep -qF "differ from the session's: Bola.spr" "$work/err" || fail "--force does not name Bola.spr"
[[ -s $work/out ]] || fail "--force replayed nothing"

cp "$2/Bola.spr" "$work/data/Bola.spr"
touch "$work/mark"
replay "$session" || fail "the replay failed: $(cat "$work/err")"
cmp -s "$work/data/records.dat" "$work/records-before" || fail "the replay wrote records.dat"
[[ -z $(find "$work/data" -newer "$work/mark") ]] || fail "the replay wrote into the data"
# The hidden new version of records.dat that a killed program leaves is no data of a session.
printf 'torn' >"$work/data/.records.dat.k1ll3d"
: >"$work/nothing.script"
(cd "$work/data" && "$runner" --record "$work/hidden.rec" "$work/nothing.script" >/dev/null) ||
  fail "the recording of a short run failed"
grep -q '^file Bola\.spr ' "$work/hidden.rec" || fail "the recording lists no data files"
! grep -q 'k1ll3d' "$work/hidden.rec" || fail "a hidden leftover is taken as data"
echo "refusals: passed"
