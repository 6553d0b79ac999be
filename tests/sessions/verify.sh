#!/usr/bin/env bash
# The verdict on a session: every recorded session verifies with the score and frames of its
# own trace; a damaged file is 2, a session that does not replay to its end or was recorded on
# other data or by another program is 1, each with its reason; a session stopped halfway is
# scored by its replay up to there, its unfinished game marked so.
# Usage: verify.sh RUNNER DATA-DIR SESSIONS-DIR
set -euo pipefail

runner=$1
sessions=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -R "$2" "$work/data"
rm -f "$work/data"/*.rec "$work/data"/*.png
fail() {
  echo "verify: $*" >&2
  exit 1
}
# verdict FILE STATUS: the verdict on FILE, which must exit with STATUS, in $work/verdict.
verdict() {
  local status=0
  (cd "$work/data" && "$runner" --verify "$1") >"$work/verdict" 2>"$work/err" || status=$?
  [[ $status == "$2" ]] || fail "$1: status $status, not $2: $(cat "$work/verdict" "$work/err")"
  [[ $(wc -l <"$work/verdict") == 1 ]] || fail "$1: not one line: $(cat "$work/verdict")"
}
# field EXPR: a Python expression over the verdict v.
field() { python3 -c "import json,sys; v=json.load(open(sys.argv[1])); print($1)" "$work/verdict"; }
expect() {
  local got
  got=$(field "$1")
  [[ $got == "$2" ]] || fail "$1 is $got, not $2: $(cat "$work/verdict")"
}

for session in "$sessions"/*.rec; do
  trace=${session%.rec}
  trace=${trace%-v2}.trace
  verdict "$session" 0
  expect 'v["verdict"]' verified
  expect 'v["games"][-1]["score"]' "$(grep -v '^level' "$trace" | tail -n 1 | cut -d' ' -f12)"
  expect 'v["frames"]' "$(grep -vc '^level' "$trace")"
  expect 'v["games"][-1]["finished"]' True
  expect 'len(v["levelset"]) == 64 and len(v["state"]) == 64' True
  expect 'v["session"]["sha256"]' "$(sha256sum "$session" | cut -d' ' -f1)"
done
session=$sessions/castle.rec
verdict "$session" 0
expect 'v["games"][0]["name"]' CASTIL
expect 'v["games"][0]["levels"]' "['04', '05']"
levelset=$(field 'v["levelset"]')

# Damaged: refused before anything runs.
sed '1s/ 1$/ 9/' "$session" >"$work/version.rec"
verdict "$work/version.rec" 2
expect 'v["verdict"]' damaged
expect '"line 1: " in v["reason"] and "games" not in v' True
# Cut short (no end: its program was killed): replayed as far as it goes, and not verified.
head -n -2 "$session" >"$work/no-end.rec"
verdict "$work/no-end.rec" 1
expect 'v["verdict"]' refused
expect '"cut short" in v["reason"] and v["recorded_end"]["how"] == "cut short"' True
verdict "$work/missing.rec" 2
head -c 100000 /dev/urandom >"$work/noise.rec"
verdict "$work/noise.rec" 2

# Another program, other data: refused with the reason, the level set still named.
sed '2s/.*/program 0.9/' "$session" >"$work/program.rec"
verdict "$work/program.rec" 1
expect 'v["reason"]' "recorded by version 0.9, not $(field 'v["verifier"]')"
cp "$work/data/Bola.spr" "$work/Bola.spr"
printf 'other art' >"$work/data/Bola.spr"
verdict "$session" 1
expect 'v["reason"]' "recorded on other data: Bola.spr"
expect 'v["levelset"]' "$levelset"
cp "$work/Bola.spr" "$work/data/Bola.spr"
# A file of the player's that the game never reads is no part of the board.
sed "/^records /i file zz-notes.txt $(printf notes | sha256sum | cut -d' ' -f1)" "$session" >"$work/notes.rec"
verdict "$work/notes.rec" 0
expect 'v["levelset"]' "$levelset"

# An end moved later: the replay does not reach it as recorded.
end=$(tail -n 1 "$session" | cut -d' ' -f1)
sed "\$s/^$end /$((end + 5000000)) /" "$session" >"$work/later.rec"
verdict "$work/later.rec" 1
expect 'v["verdict"]' refused
expect '"not as when it was recorded" in v["reason"]' True

# Stopped halfway through the game: its score so far, the game unfinished.
stop=60000000
awk -v stop=$stop '!/^[0-9]/ || ($1 < stop && $2 != "end")' "$session" >"$work/half.rec"
echo "$stop end closed" >>"$work/half.rec"
verdict "$work/half.rec" 0
expect 'v["games"][0]["finished"]' False
expect 'v["machine_ms"]' $((stop / 1000))
score=$(field 'v["games"][0]["score"]')
(cd "$work/data" && "$runner" --replay "$work/half.rec" --trace "$work/half.trace" >/dev/null)
expect 'v["games"][0]["score"]' "$(grep -v '^level' "$work/half.trace" | tail -n 1 | cut -d' ' -f12)"
[[ $score -lt 670 ]] || fail "half a game scored $score"

# The data folder is never written.
[[ -z $(find "$work/data" -newer "$work/verdict" -type f) ]] || fail "the verdict wrote into the data"
