#!/usr/bin/env bash
# records.dat where a new file cannot be put beside it: the result of a played game is kept
# wherever the file itself can be written, and a file that cannot be written is refused where
# the game opens it, before the game is played (the run-time error 5), never after.
#
#   folder 555, file 644, an ordinary user   the game of eighty points is kept
#   file 444                                 error 5 when the game starts
#   a read-only file system                  error 5 when the game starts
#   a full disk                              the game of eighty points is kept
#
# As root, "an ordinary user" is root without the capabilities that pass over permissions; the
# file systems are small tmpfs mounts in a mount namespace of the test's own. Where the test may
# mount nothing, those cases are skipped, saying so.
# Usage: records-everywhere.sh RUNNER DATA-DIR SCENARIOS-DIR
set -euo pipefail
runner=$(realpath "$1") data=$2 scenarios=$(realpath "$3")
work=$(mktemp -d "${TMPDIR:-/tmp}/records-everywhere.XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
failed=0

# The table of a-game-of-eighty, before and after.
before=$(sed -n 's/^#! hexfile records.dat //p' "$scenarios/scores/a-game-of-eighty.script" | tr -d ' ')
after=$(sed -n 's/^#! result records.dat //p' "$scenarios/scores/a-game-of-eighty.script" | tr -d ' ')

# fill DIR: DIR holds the game's data for the game of eighty points.
fill() {
  cp -R "$data"/. "$1"/
  cp "$scenarios/fixtures/eight-bricks.txt" "$1/fases.txt"
  chmod -R u+w "$1"
  printf '%b' "$(sed -E 's/(..)/\\x\1/g' <<<"$before")" >"$1/records.dat"
}

# ordinary COMMAND...: COMMAND run with what an ordinary user may do.
ordinary() {
  if [[ $(id -u) == 0 ]]; then
    setpriv --bounding-set=-dac_override,-dac_read_search,-fowner -- "$@"
  else
    "$@"
  fi
}

# play NAME DIR SCRIPT RECORDS-HEX: SCRIPT runs in DIR to its end (status 0), and records.dat
# then holds RECORDS-HEX, with no other file left in DIR.
play() {
  local name=$1 dir=$2 script=$3 want=$4 rc=0 got listed
  listed=$(ls -A "$dir" | sort)
  (cd "$dir" && ordinary "$runner" --time-limit 900000 "$scenarios/scores/$script") \
    >"$work/out" 2>"$work/err" || rc=$?
  got=$(od -An -v -tx1 "$dir/records.dat" | tr -d ' \n')
  if [[ $rc != 0 || $got != "$want" || $(ls -A "$dir" | sort) != "$listed" ]]; then
    echo "FAIL: $name: status $rc, records.dat $got (expected $want)" >&2
    diff <(echo "$listed") <(ls -A "$dir" | sort) >&2 || true
    sed 's/^/  out: /' "$work/out" >&2
    sed 's/^/  err: /' "$work/err" >&2
    failed=1
  fi
}

mkdir "$work/folder"
fill "$work/folder"
chmod 555 "$work/folder"
play "a folder that takes no new file" "$work/folder" a-game-of-eighty.script "$after"
chmod 755 "$work/folder"

mkdir "$work/file"
fill "$work/file"
chmod 444 "$work/file/records.dat"
play "a read-only file" "$work/file" read-only-records.script "$before"

if unshare -m true 2>/dev/null; then
  # In a namespace of its own, the mounts go with it.
  mkdir "$work/mount"
  export -f fill ordinary play
  export runner data scenarios work before after
  unshare -m bash -euo pipefail -c '
    failed=0
    mount -t tmpfs -o size=4m trompelino-ro "$work/mount"
    fill "$work/mount"
    mount -o remount,ro "$work/mount"
    play "a read-only file system" "$work/mount" read-only-records.script "$before"
    umount "$work/mount"
    # Room for the data and nothing more: the disk is then filled up to its last block.
    mount -t tmpfs -o size=1m trompelino-full "$work/mount"
    fill "$work/mount"
    dd if=/dev/zero of="$work/mount/filler" bs=4k 2>/dev/null || true
    play "a full disk" "$work/mount" a-game-of-eighty.script "$after"
    umount "$work/mount"
    exit $failed
  ' || failed=1
else
  echo "skipped: a read-only file system and a full disk (no mount namespace may be made here)"
fi
exit $failed
