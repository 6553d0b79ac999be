#!/usr/bin/env bash
# A recorded-and-replayed random soak: RUNS random scripts of FRAMES game frames each (soak-script,
# one seed a run), each recorded on data made random in its own way: a records.dat as delivered,
# missing, empty, short, read-only or unreadable; a byte of a data file changed; a data file
# missing; a heap limit below the default; no mouse driver; a mod with levels of its own. Each
# session is replayed from another folder, where it finds its data by itself, and must replay
# exactly: status 0, the recorded run's frame trace, and the records.dat it ended with.
#   record-replay.sh BUILD_DIR RUNS FRAMES [SEED]
set -euo pipefail
build=$(realpath "${1:?usage: record-replay.sh BUILD_DIR RUNS FRAMES [SEED]}")
runs=${2:?} frames=${3:?} seed=${4:-2026}
here=$(dirname "$(realpath "$0")")
fixtures=$here/../scenarios/fixtures
runner=$build/trompelino-script
work=$(mktemp -d "${TMPDIR:-/tmp}/record-replay.XXXXXX")
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
mkdir "$work/elsewhere"
RANDOM=$seed
failed=0
pick() { local -n from=$1; echo "${from[RANDOM % ${#from[@]}]}"; }

heaps=(524288 524288 524288 300000 150000 90000)
levels=(eight-bricks.txt last-level.txt empty-level.txt)
for ((run = 1; run <= runs; run++)); do
  dir=$work/run$run
  mkdir -p "$dir"
  cp -R "$build/data" "$dir/data"
  rm -f "$dir/data"/*.rec "$dir/data"/*.png
  chmod -R u+w "$dir/data"
  what=()
  case $((RANDOM % 8)) in
    0) rm "$dir/data/records.dat" && what+=("no records.dat") ;;
    1) : >"$dir/data/records.dat" && what+=("an empty records.dat") ;;
    2) truncate -s $((RANDOM % 44)) "$dir/data/records.dat" && what+=("a short records.dat") ;;
    3) chmod 444 "$dir/data/records.dat" && what+=("a read-only records.dat") ;;
    4) chmod 000 "$dir/data/records.dat" && what+=("an unreadable records.dat") ;;
  esac
  # The files there are now: a records.dat taken away is none of them.
  files=("$dir/data"/*)
  if ((RANDOM % 3 == 0)); then
    file=$(pick files)
    size=$(stat -c %s "$file")
    if ((size > 0)); then
      printf "\\x$(printf %02x $((RANDOM % 256)))" |
        dd of="$file" bs=1 seek=$((RANDOM * 32768 % size + RANDOM % size)) conv=notrunc 2>/dev/null
      what+=("a byte of ${file##*/} changed")
    fi
  fi
  if ((RANDOM % 6 == 0)); then
    file=$(pick files)
    rm -f "$file"
    what+=("no ${file##*/}")
  fi
  options=(--heap "$(pick heaps)")
  ((RANDOM % 12 != 0)) || options+=(--no-mouse)
  if ((RANDOM % 4 == 0)); then
    mkdir "$dir/pack"
    cp "$fixtures/$(pick levels)" "$dir/pack/fases.txt"
    options+=(--mod "$dir/pack")
    what+=("a mod")
  fi
  "$build/soak-script" $((seed + run)) "$frames" >"$dir/run.script"
  (cd "$dir/data" && "$runner" "${options[@]}" --time-limit 3600000 --record "$dir/run.rec" \
    --trace "$dir/recorded.trace" "$dir/run.script") >/dev/null 2>"$dir/record.err" || true
  if [[ ! -s $dir/run.rec ]]; then
    echo "FAIL: run $run (${what[*]:-as delivered}, ${options[*]}): no session" >&2
    sed 's/^/  /' "$dir/record.err" >&2
    failed=1
    continue
  fi
  # The table the run ended with, where the game looks it up.
  ended=$dir/data/records.dat
  for table in "$dir"/data/scores/pack-*/records.dat; do [[ -e $table ]] && ended=$table; done
  chmod u+r "$ended" 2>/dev/null || true
  rc=0
  (cd "$work/elsewhere" && "$runner" --replay "$dir/run.rec" --trace "$dir/replayed.trace" \
    --records "$dir/replayed.records") >/dev/null 2>"$dir/replay.err" || rc=$?
  problem=
  if [[ $rc != 0 ]]; then
    problem="the replay ended with status $rc"
  elif ! cmp -s "$dir/recorded.trace" "$dir/replayed.trace"; then
    problem="the replay's trace differs"
  elif [[ ! -e $dir/replayed.records ]]; then
    # A run that never opened the table leaves none in the replay.
    if "$here/../sessions/session-events" "$dir/run.rec" | grep ' records ' | grep -qv ' records 2$'; then
      problem="the replay ended with no records.dat"
    fi
  elif [[ ${what[*]:-} != *unreadable* ]] && ! cmp -s "$ended" "$dir/replayed.records"; then
    problem="the replay ended with another records.dat"
  fi
  if [[ -n $problem ]]; then
    echo "FAIL: run $run (${what[*]:-as delivered}, ${options[*]}): $problem" >&2
    sed 's/^/  /' "$dir/replay.err" >&2
    failed=1
  fi
  chmod -R u+rwx "$dir"
  rm -rf "$dir"
done
echo "record-replay: $runs sessions of $frames frames recorded and replayed, seed $seed"
exit $failed
