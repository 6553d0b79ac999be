#!/usr/bin/env bash
# Both programs' command lines: --help and --version answer on standard output with status 0; an
# unknown option, a missing or bad value or a wrong operand gets one line and the usage on
# standard error with status 2. None of these opens a window or starts the game, so no display is
# needed.
# Usage: command-line.sh GAME RUNNER DATA-DIR
set -euo pipefail
game=$1 runner=$2 data=$3
export -n DISPLAY WAYLAND_DISPLAY
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# check STATUS FIRST-LINE-PATTERN PROGRAM ARGS...: the status, and the first line of the stream
# that status writes to (standard output for 0, else standard error, the other one empty). A
# status of 2 comes with the usage, but "2!" (input that cannot be used) without it.
check() {
  local want=$1 pattern=$2 program=$3 rc=0 first
  shift 3
  "$program" "$@" >"$work/out" 2>"$work/err" </dev/null || rc=$?
  local talk=$work/out quiet=$work/err
  [[ $want == 0 ]] || { talk=$work/err quiet=$work/out; }
  first=$(head -n 1 "$talk")
  if [[ $rc != "${want%!}" || ! $first =~ ^$pattern$ || -s $quiet ]] ||
    { [[ $want == 2 ]] && ! grep -q '^usage: ' "$work/err"; }; then
    echo "FAIL: ${program##*/} $* -> status $rc (expected $want), first line \"$first\"" >&2
    sed 's/^/  out: /' "$work/out" >&2
    sed 's/^/  err: /' "$work/err" >&2
    failed=1
  fi
}

for program in "$game" "$runner"; do
  name=${program##*/}
  check 0 "usage: $name \\[OPTION\\]\\.\\.\\..*" "$program" --help
  check 0 "$name [0-9]+\\.[0-9]+(\\.[0-9]+)?" "$program" --version
  check 2 "$name: unknown option --bogus" "$program" --bogus
  check 2 "$name: --trace needs a value" "$program" --trace
done
check 2 "trompelino: unexpected argument a b c" "$game" "a b c"
check 2 "trompelino-script: unexpected argument a b c" "$runner" x.script "a b c"
for size in 0x200 320x x200 320x200x1 99999x200 -3x2 "320 x 200"; do
  check 2 "trompelino: bad window size $size \\(WxH, such as 960x720\\)" "$game" --window "$size"
done
check '2!' "trompelino: $work/no-mod: No such file or directory" "$game" --mod "$work/no-mod"
check 2 "trompelino-script: missing SCRIPT" "$runner"
check 2 "trompelino-script: bad heap size lots" "$runner" --heap lots x.script
check 2 "trompelino-script: bad time limit -1" "$runner" --time-limit -1 x.script
check 2 "trompelino-script: --data and --installed exclude each other" "$runner" --data "$work" \
  --installed x.script
# The runner's --data from elsewhere, and --installed in the build tree: the build's data folder.
printf 'until text "Pulsa una tecla para empezar"\nkey space\nuntil dac %s/logotipo.pal within 5000\n' \
  "$data" >"$work/logo.script"
rc=0
"$runner" --data "$work/none" "$work/logo.script" >"$work/out" 2>"$work/err" || rc=$?
if [[ $rc != 2 ]] || ! grep -qx "trompelino-script: $work/none: No such file or directory" "$work/err"; then
  echo "FAIL: trompelino-script --data with no folder -> status $rc, \"$(cat "$work/err")\"" >&2
  failed=1
fi
for where in "--data $data" --installed; do
  # shellcheck disable=SC2086
  if ! (cd "$work" && "$runner" $where "$work/logo.script" >"$work/out" 2>"$work/err"); then
    echo "FAIL: trompelino-script $where from elsewhere: $(cat "$work/err")" >&2
    failed=1
  fi
done
# No display: a clear error at once, before the notice, never a window nobody sees.
rc=0
env -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work" "$game" --data "$work" >"$work/out" 2>"$work/err" \
  </dev/null || rc=$?
if [[ $rc == 0 || -s $work/out ]] || ! grep -q '^trompelino: no display to open the window on' "$work/err"; then
  echo "FAIL: trompelino without a display -> status $rc, \"$(cat "$work/err")\"" >&2
  failed=1
fi
# A run-time error of a file names the file on standard error: a level file cut short is
# reported by its reading, a picture missing by its opening.
for cut in "logotipo.dib:reading" "logotipo.pal:opening"; do
  rm -rf "$work/short" && cp -r "$data" "$work/short"
  file=${cut%%:*}
  if [[ ${cut#*:} == reading ]]; then truncate -s 1000 "$work/short/$file"; else rm "$work/short/$file"; fi
  printf 'key space\nuntil exit within 60000\n' >"$work/error.script"
  (cd "$work/short" && "$runner" "$work/error.script" >"$work/out" 2>"$work/err") || true
  if ! grep -q "^trompelino-script: the run-time error [0-9]* came while ${cut#*:} .*$file\$" "$work/err"; then
    echo "FAIL: a run-time error on $file -> \"$(cat "$work/err")\"" >&2
    failed=1
  fi
done
# A display named that is not there is named back.
rc=0
env -u SDL_VIDEODRIVER DISPLAY=:9999 XDG_RUNTIME_DIR="$work" "$game" --data "$work" >"$work/out" \
  2>"$work/err" </dev/null || rc=$?
if [[ $rc == 0 || -s $work/out ]] || ! grep -q '^trompelino: cannot open display :9999' "$work/err"; then
  echo "FAIL: trompelino on a display not there -> status $rc, \"$(cat "$work/err")\"" >&2
  failed=1
fi
# The player's mods: listed by name and digest with what the tool's check finds; found by name,
# a misspelt name told with the near one. A folder of only a table is no mod.
mkdir -p "$work/player/mods/pack" "$work/player/mods/roto" "$work/player/mods/old"
cp "$data"/* "$work/player"
cp "$data/fases.txt" "$work/player/mods/pack/fases.txt"
printf '\x0a\x0a' >"$work/player/mods/roto/Bola.spr"
cp "$data/records.dat" "$work/player/mods/old/records.dat"
check 0 "the mods in $work/player/mods \\(trompelino --mod NAME plays one\\):" \
  "$game" --data "$work/player" --mods
if ! grep -Eqx '  pack  [0-9a-f]{12}  passes the check' "$work/out" ||
  ! grep -Eqx "  roto  [0-9a-f]{12}  1 error, the first: $work/player/mods/roto/Bola.spr: error: the sprite of 10 x 10 needs 102 bytes, and the file holds 2 \\(trompelino-tool check --mod $work/player/mods/roto tells all\\)" "$work/out" ||
  [[ $(wc -l <"$work/out") != 3 ]]; then
  echo "FAIL: trompelino --mods:" >&2
  sed 's/^/  out: /' "$work/out" >&2
  failed=1
fi
check '2!' "trompelino: no mod pak: no folder of that name here, and no mod of that name in $work/player/mods; did you mean pack\\? \\(trompelino --mods lists the player's mods\\)" \
  "$game" --data "$work/player" --mod pak
check 0 "no mods in $work/mods: a mod is a folder of the data files it changes, put there and played with trompelino --mod NAME" \
  "$game" --data "$work" --mods
check 2 "trompelino: --mods lists the mods and plays nothing" "$game" --mods --mod pack
# A data folder that cannot be used is input the program cannot use, as in the runner.
check '2!' "trompelino: $work/none: No such file or directory" "$game" --data "$work/none"
check '2!' "trompelino: $work/none: No such file or directory" "$game" --data "$work/none" --mods
# The usage names every option, so a new one cannot be left out of it.
"$game" --help | grep -q -- '--window WxH' || { echo "FAIL: the usage lacks --window" >&2; failed=1; }
exit $failed
