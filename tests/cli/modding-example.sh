#!/usr/bin/env bash
# The worked example of docs/modding.md, run as written: the shell block after the
# "worked-example" mark, with the data folder of a build tree of its own (a copy of the build's
# programs and data, so the mod's scores go there and not into the build). What check prints
# must be the block the guide shows for it.
# Usage: modding-example.sh GUIDE BUILD-DIR
set -euo pipefail
export LC_ALL=C.UTF-8
guide=$(realpath "$1") build=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "modding example: $*" >&2
  exit 1
}

# The first fenced block after the line matching MARK.
block_after() {
  awk -v mark="$1" '
    found == 0 && $0 ~ mark { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }' "$guide"
}

tree=$work/tree
mkdir -p "$tree" "$work/run"
cp "$build/trompelino-tool" "$build/trompelino-script" "$tree/"
touch "$tree/CMakeCache.txt"
cp -R "$build/data" "$tree/data"

block_after '^<!-- worked-example -->$' | sed "s#^data=.*#data=$tree/data#" >"$work/example.sh"
grep -q '^trompelino-tool check --mod pack$' "$work/example.sh" || fail "no example found"
(cd "$work/run" && PATH=$tree:$PATH bash -euo pipefail "$work/example.sh") >"$work/out" 2>&1 ||
  fail "the example failed: $(cat "$work/out")"

block_after '^`check` prints one line' >"$work/check.expected"
[[ -s $work/check.expected ]] || fail "no output of check in the guide"
grep -qxFf "$work/check.expected" "$work/out" || fail "check printed: $(cat "$work/out")"
grep -Eq '^stopped [0-9]+$' "$work/out" || fail "the runner did not run the script: $(cat "$work/out")"

run=$work/run
[[ -f $run/pack/Rojo.spr && -f $run/pack/fases.txt ]] || fail "the pack lacks its files"
cmp -s "$run/pack/Rojo.spr" "$tree/data/Rojo.spr" && fail "the pack's brick is the game's"
for png in pack-levels.png pack-start.png; do
  [[ $(head -c 8 "$run/$png" | od -An -tx1 | tr -d ' ') == 89504e470d0a1a0a ]] || fail "no $png"
done
[[ $(identify -format '%wx%h' "$run/pack-levels.png") == 968x200 ]] ||
  fail "the sheet of three levels is $(identify -format '%wx%h' "$run/pack-levels.png")"
table=$(echo "$tree"/data/scores/pack-*/records.dat)
[[ -f $table ]] || fail "the mod's table was not made apart"
cmp -s "$table" "$build/data/records.dat" ||
  fail "the mod's table does not start from the game's"
echo "modding example: passed"
