#!/usr/bin/env bash
# Hostile input, tried as a stranger who shares a session, a mod or a data folder would: each case
# ends within its bound, with its exit status and message, and nothing is written outside where
# it belongs (a file planted behind a symbolic link keeps its bytes).
# Usage: hostile.sh RUNNER TOOL DATA-DIR SESSION.rec
set -euo pipefail
runner=$1 tool=$2 data=$3 session=$4
export -n DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
failed=0
# Also from the subshells that run a case in another folder: the mark outlives them.
fail() {
  echo "FAIL: $*" >&2
  failed=1
  : >"$work/failed"
}
fresh() {
  rm -rf "$work/data"
  cp -R "$data" "$work/data"
  rm -f "$work/data"/*.rec "$work/data"/*.png
}
# outcome STATUS PATTERN CASE COMMAND...: within 60 s, STATUS and a line of standard error that
# holds PATTERN (grep -E).
outcome() {
  local want=$1 pattern=$2 name=$3 rc=0
  shift 3
  timeout 60 "$@" >"$work/out" 2>"$work/err" </dev/null || rc=$?
  if [[ $rc != "$want" ]] || { [[ -n $pattern ]] && ! grep -qE -- "$pattern" "$work/err"; }; then
    fail "$name: status $rc (expected $want), stderr: $(head -c 600 "$work/err")"
  fi
}
# untouched FILE: the bait behind a planted link kept its bytes.
bait() { printf 'bait\n' >"$work/bait"; }
untouched() { [[ $(cat "$work/bait") == bait ]] || fail "$1: wrote through a link"; }

: >"$work/nothing.script"

# No write through a link: the tool's import and export, the runner's --records and --record.
fresh
"$tool" export "$data" "$work/export" >/dev/null
bait
rm "$work/data/Bola.spr"
ln -s "$work/bait" "$work/data/Bola.spr"
outcome 2 "Bola.spr: cannot be written: a symbolic link is in its place" "import over a link" \
  "$tool" import "$work/export/Bola.spr.png" "$work/data"
untouched "import over a link"
ls -a "$work/data" | grep -q '^\.Bola' && fail "import left its temporary behind"
rm "$work/data/Bola.spr"
bait
rm "$work/export/fases.txt"
ln -s "$work/bait" "$work/export/fases.txt"
outcome 2 "fases.txt: cannot be written: a symbolic link" "export over a link" \
  "$tool" export "$data" "$work/export"
untouched "export over a link"
fresh
bait
ln -s "$work/bait" "$work/kept.dat"
(cd "$work/data" && outcome 2 "cannot write .*kept.dat: a symbolic link" "--records over a link" \
  "$runner" --replay "$session" --records "$work/kept.dat")
untouched "--records over a link"
ln -s "$work/bait" "$work/link.rec"
(cd "$work/data" && outcome 2 "cannot write the session .*link.rec: a symbolic link" \
  "--record over a link" "$runner" --record "$work/link.rec" "$work/nothing.script")
untouched "--record over a link"
# The streams a run writes as it goes: never through a link to a file; through one to a device.
for option in --trace --console --video; do
  rm -f "$work/stream"
  ln -s "$work/bait" "$work/stream"
  (cd "$work/data" && outcome 2 "cannot write .*stream: a symbolic link" "$option over a link" \
    "$runner" "$option" "$work/stream" "$work/nothing.script")
  untouched "$option over a link"
done
printf 'dump vram %s\n' "$work/stream" >"$work/dump.script"
(cd "$work/data" && outcome 1 "cannot write .*stream" "dump vram over a link" \
  "$runner" "$work/dump.script")
untouched "dump vram over a link"
rm "$work/stream"
ln -s /dev/null "$work/stream"
(cd "$work/data" && outcome 0 "" "--trace through a link to /dev/null" \
  "$runner" --trace "$work/stream" "$work/nothing.script")
rm "$work/stream"
# A mod's table goes into the player's folder, never through a link planted there.
mkdir -p "$work/mod/estrellas" "$work/elsewhere"
ln -s "$work/elsewhere" "$work/data/scores"
outcome 2 "scores is a symbolic link" "a mod's folder that is a link" \
  "$runner" --data "$work/data" --mod "$work/mod/estrellas" "$work/nothing.script"
[[ -z $(ls -A "$work/elsewhere") ]] || fail "a mod's table went through a link"

# Names from a session reach the terminal escaped, never as control sequences: a file it does not
# keep, the folders it ran on and its mod, named when the data here differ.
fresh
esc=$'\e]0;owned\a\e[2J\r'
v2=${session%.rec}-v2.rec
{
  sed -n '1,4p' "$v2"
  printf 'folder /gone/%%1B]0;owned%%07\nmod /gone/%%1B[2Jpack\n'
  grep '^file ' "$v2"
  printf 'unrecorded %s\n' "${esc}.spr"
  sed -n '/^e /,$p' "$v2"
} >"$work/escape.rec"
printf 'other art' >"$work/data/Bola.spr"
(cd "$work/data" && outcome 2 'does not keep \\x1b\]0;owned\\x07\\x1b\[2J\\x0d\.spr' \
  "a name with escapes" "$runner" --replay "$work/escape.rec")
grep -qF 'mod \x1b[2Jpack in /gone/\x1b[2Jpack' "$work/err" &&
  grep -qF 'data in /gone/\x1b]0;owned\x07' "$work/err" ||
  fail "the mod and the folders of a session are not named escaped: $(head -c 600 "$work/err")"
grep -q $'\e' "$work/err" && fail "an escape character reached the terminal"

# Damaged sessions: exit 2 with the line, before anything runs.
damaged() {
  local name=$1 line=$2 message=$3
  (cd "$work/data" && outcome 2 "$work/$name:$line: $message" "$name" "$runner" --replay "$work/$name")
  [[ ! -s $work/out ]] || fail "$name: something ran"
}
files=$(grep -n '^file ' "$session" | head -n 1 | cut -d: -f1)
sed "${files}s/^file [^ ]*/file ..\/..\/passwd/" "$session" >"$work/path.rec"
damaged path.rec "$files" "a file's name is a plain name"
{
  sed -n "1,${files}p" "$session"
  sed -n "${files}p" "$session" | sed 's/^file A/file a/'
  sed -n "$((files + 1)),\$p" "$session"
} >"$work/spellings.rec"
damaged spellings.rec "$((files + 1))" "the file .* is named twice, in other letter cases"

# A verdict is one JSON object whatever bytes the session's texts hold.
sed '2s/.*/program 1.0\xff\x1b[2J/' "$session" >"$work/program.rec"
(cd "$work/data" && outcome 1 "" "a program that is no UTF-8" "$runner" --verify "$work/program.rec")
grep -qF "\"program\":\"1.0"$'\xef\xbf\xbd''\u001b[2J"' "$work/out" ||
  fail "the verdict on a program that is no UTF-8: $(head -c 300 "$work/out")"

# A link that loops names no file: a session's file it stands for is missing, exit 2; a loop
# beside the files is no data at all.
fresh
ln -s loop-b "$work/data/loop-a"
ln -s loop-a "$work/data/loop-b"
(cd "$work/data" && outcome 0 "" "a loop beside the data" "$runner" --replay "$session")
rm "$work/data/Bola.spr"
ln -s Bola.spr "$work/data/bola.SPR"
(cd "$work/data" && outcome 2 "differ from the session's: Bola.spr" "a loop for a data file" \
  "$runner" --replay "$session")

# Leftovers of killed writes: removed at the next start, ours only, never through a link.
fresh
printf 'torn' >"$work/data/.records.dat.k1ll3d"
printf 'torn' >"$work/data/.RECORDS.DAT.Ab12Cd"
printf 'kept' >"$work/data/.records.dat.long-name"
printf 'kept' >"$work/data/.fases.txt.Ab12Cd"
mkdir "$work/data/.records.dat.dir123"
bait
ln -s "$work/bait" "$work/data/.records.dat.l1nk00"
(cd "$work/data" && "$runner" "$work/nothing.script" >/dev/null)
for gone in .records.dat.k1ll3d .RECORDS.DAT.Ab12Cd; do
  [[ -e $work/data/$gone ]] && fail "the leftover $gone is still there"
done
for kept in .records.dat.long-name .fases.txt.Ab12Cd .records.dat.dir123 .records.dat.l1nk00; do
  [[ -e $work/data/$kept || -L $work/data/$kept ]] || fail "$kept, not a leftover, was removed"
done
untouched "a leftover that is a link"

# A session never carries a file the program did not make: a data file that is a link, and one
# larger than the game reads, are named as not kept, never digested or copied; records.dat
# through a link keeps none of its bytes; a file the game never opens is not even named.
# Recording such a folder takes no time.
fresh
head -c 30000 /dev/urandom >"$work/secret"
rm "$work/data/Bola.spr" "$work/data/records.dat"
ln -s "$work/secret" "$work/data/Bola.spr"
ln -s "$work/secret" "$work/data/records.dat"
truncate -s 8G "$work/data/fondo.dib"
truncate -s 60M "$work/data/player-notes.txt"
printf '%s\n' 'key space' 'until dac logotipo.pal within 3000' 'key space' \
  'until dac presenta.pal within 6000' 'key space' 'until dac menus.pal within 9000' \
  'click 160 93' 'wait 2000' >"$work/short.script"
(cd "$work/data" && outcome 0 "records.dat is a symbolic link: the session does not keep it" \
  "recording links and a huge file" "$runner" --record "$work/linked.rec" "$work/short.script")
grep -qx 'unrecorded Bola.spr' "$work/linked.rec" && grep -qx 'unrecorded fondo.dib' "$work/linked.rec" ||
  fail "the session does not name what it does not keep: $(grep -v '^file\|^e ' "$work/linked.rec")"
grep -q '^file Bola.spr\|^file fondo.dib' "$work/linked.rec" && fail "a link or a huge file is digested"
grep -q 'player-notes' "$work/linked.rec" && fail "a file the game never opens is in the session"
(($(stat -c %s "$work/linked.rec") < 20000)) || fail "the session carries the linked file's bytes"
(cd "$work/data" && outcome 0 "does not keep Bola.spr fondo.dib .*the replay may differ" \
  "replay of a session that does not keep some files" "$runner" --replay "$work/linked.rec")

# A file that a session names and the game never opens costs its replay nothing: neither
# compared nor copied, whatever its size.
fresh
truncate -s 60M "$work/data/zz-notes.txt"
{
  sed -n '/^e /q;p' "$v2"
  printf 'file zz-notes.txt %s\n' "$(printf '0%.0s' {1..64})"
  sed -n '/^e /,$p' "$v2"
} >"$work/notes.rec"
(cd "$work/data" && outcome 0 "" "a session that names a file the game never opens" \
  "$runner" --replay "$work/notes.rec")

# The tool's check reads what the game reads, never a file whole: sparse files of 8 GB and 2 GB
# cost no memory (under a 1 GB limit where the build has no sanitizer reserving its own).
fresh
truncate -s 8G "$work/data/records.dat"
truncate -s 2G "$work/data/fases.txt"
limit=1000000
ldd "$tool" | grep -q libasan && limit=unlimited
outcome 0 "" "check of huge sparse files" \
  bash -c 'ulimit -v "$0" && exec "$@"' "$limit" "$tool" check "$work/data"
grep -q "fases.txt: warning: holds 2147483648 bytes" "$work/out" ||
  fail "check of a huge level file: $(head -c 600 "$work/out")"
# Nor does its export: a level file or table larger than the game could mean is named, not read.
for file in fases.txt records.dat; do
  fresh
  truncate -s 3G "$work/data/$file"
  outcome 2 "$file: holds 3221225472 bytes; the tool reads no data file over" \
    "export of a huge $file" bash -c 'ulimit -v "$0" && exec "$@"' "$limit" \
    "$tool" export "$work/data" "$work/huge-export"
done

# Ctrl+C, SIGTERM and SIGHUP during a replay: it stops, removes its private folder and ends as
# the signal ends it. The session's end lies days ahead, so the replay is still running.
fresh
head -n -2 "$session" >"$work/long.rec"
echo "999999999999 end closed" >>"$work/long.rec"
for signal in TERM HUP; do
  (cd "$work/data" && exec "$runner" --replay "$work/long.rec" --time-limit 100000000000) \
    >/dev/null 2>"$work/err" &
  replay=$!
  for _ in $(seq 100); do [[ -n $(ls -A "$TMPDIR") ]] && break; sleep 0.05; done
  sleep 0.2
  kill -"$signal" "$replay"
  rc=0
  wait "$replay" || rc=$?
  want=$((128 + $(kill -l "$signal")))
  [[ $rc == "$want" ]] || fail "SIG$signal during a replay: status $rc, not $want"
  grep -q "stopped by signal" "$work/err" || fail "SIG$signal: $(cat "$work/err")"
  [[ -z $(ls -A "$TMPDIR") ]] || fail "SIG$signal left the replay's folder: $(ls -A "$TMPDIR")"
done

# Nothing of a replay is left in the temporary folder, however it ends.
[[ -z $(ls -A "$TMPDIR") ]] || fail "left in the temporary folder: $(ls -A "$TMPDIR")"
[[ -e $work/failed ]] && failed=1
exit $failed
