#!/usr/bin/env bash
# trompelino-tool as a modder runs it: its command line, export and import back to the same
# bytes, check's report and status on good, broken and mod folders, and a level sheet.
# Usage: tool.sh TOOL DATA
set -euo pipefail
tool=$1 data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# run STATUS ARGS...: the tool's status, its output in $work/out and $work/err.
run() {
  local want=$1 rc=0
  shift
  "$tool" "$@" >"$work/out" 2>"$work/err" </dev/null || rc=$?
  if [[ $rc != "$want" ]]; then
    fail "trompelino-tool $* -> status $rc (expected $want)"
    sed 's/^/  out: /' "$work/out" >&2
    sed 's/^/  err: /' "$work/err" >&2
  fi
}
has() {  # has FILE PATTERN: a whole line of FILE matches the extended regular expression
  grep -Eq "^($2)\$" "$work/$1" || fail "no line /$2/ in $1: $(cat "$work/$1")"
}

run 0 --help
has out 'usage: trompelino-tool \[OPTION\]\.\.\. COMMAND ARGUMENT\.\.\.'
for command in 'export DATA OUT' 'import SRC DATA' 'check \[--mod\] DATA' 'levels \[--mod DIR\] FILE OUT.png'; do
  grep -Eq "^  $command" "$work/out" || fail "the usage lacks $command"
done
run 0 --version
has out 'trompelino-tool [0-9]+\.[0-9]+(\.[0-9]+)?'
run 2 --bogus
has err 'trompelino-tool: unknown option --bogus'
run 2 export "$data"
has err 'trompelino-tool: bad command line'
run 2

run 0 export "$data" "$work/export"
has out 'juego\.dib\.png: juego\.dib in Trompe\.pal'
run 0 import "$work/export" "$work/back"
for f in "$data"/*; do
  cmp -s "$f" "$work/back/${f##*/}" || fail "${f##*/} differs after export and import"
done

# Two bad files among good ones: both told, nothing written.
cp -r "$work/export" "$work/bad"
printf 'lots "NUBE"\n' >"$work/bad/records.dat.txt"
cp "$work/export/Bola.spr.png" "$work/bad/Rojo.spr.png"
run 2 import "$work/bad" "$work/none"
has err 'trompelino-tool: Rojo\.spr\.png: is 10 x 10; the game.s positions assume 16 x 8'
has err 'trompelino-tool: records\.dat\.txt:1: expected a score.*'
has err 'trompelino-tool: nothing is imported: 2 problems to mend first'
[[ -e $work/none ]] && fail "a refused import made its folder"

run 0 check "$data"
[[ -s $work/out ]] && fail "check of the game's data reports: $(cat "$work/out")"

mkdir "$work/broken"
cp "$data"/* "$work/broken"
printf '01\r\nUNO\r\nRRaR\r\n' >"$work/broken/fases.txt"
rm "$work/broken/Bola.spr"
run 1 check "$work/broken"
has out '.*/broken/fases\.txt:3: warning: no brick code .* in column 3 .a.; such a cell stays empty'
has out '.*/broken/fases\.txt:3: error: the file ends without the line "EN".*'
has out '.*/broken/Bola\.spr: error: missing; the game reads it for the game'

# A mod of one level file: complete over the game's data, not by itself.
mkdir "$work/mod"
printf '01\r\nUNO\r\nRRRR\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nEN\r\n' >"$work/mod/fases.txt"
run 0 check --mod "$work/mod"
has out '.*/mod/fases\.txt:11: warning: 1 level; the configuration.s start levels 2 to 6 play only empty levels'
run 1 check "$work/mod"
has out '.*/mod: error: holds only 1 of the 47 files the game reads; .* with: trompelino-tool check --mod .*/mod'
# A mod by its name, as the game's --mod takes it: in mods/ of the player's folder (of --data).
mkdir -p "$work/player/mods/Pack"
cp "$data"/* "$work/player"
cp "$work/mod/fases.txt" "$work/player/mods/Pack/fases.txt"
run 0 check --data "$work/player" --mod pack
has out '.*/player/mods/Pack/fases\.txt:11: warning: 1 level; .*'
run 2 check --data "$work/player" --mod pak
has err "trompelino-tool: no mod pak: .*; did you mean Pack\? .*"
run 0 levels --data "$work/player" --mod PACK "$work/player/mods/Pack/fases.txt" "$work/pack.png"

run 0 levels "$data/fases.txt" "$work/levels.png"
has out '.*/levels\.png: [0-9]+ levels'
[[ $(head -c 8 "$work/levels.png" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] ||
  fail "the level sheet is no PNG"
# What check refuses, levels does not draw: a file of Unix line ends is one long line to the game.
printf '01\nUNO\nRRRR\n\n\n\n\n\n\n\nEN\n' >"$work/lf.txt"
run 2 levels "$work/lf.txt" "$work/lf.png"
has err 'trompelino-tool: .*/lf\.txt:1: error: a line feed without a carriage return .*'
has err 'trompelino-tool: no level is drawn: 1 error to mend first'
[[ -e $work/lf.png ]] && fail "levels drew a file check refuses"
run 2 levels "$work/none.txt" "$work/none.png"
has err 'trompelino-tool: .*none\.txt: cannot be read'
exit $failed
