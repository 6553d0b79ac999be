#!/usr/bin/env bash
# The install as a player gets it: staged with DESTDIR, its desktop entry, metainfo, icons and man
# pages checked by the tools that read them, its programs in /usr/games, and the installed runner
# started with --installed from another directory, with a fresh home and the installed data
# folder read-only. A game ends with a high score: the record file is then in the player's folder
# and the installed folder is as installed. The installed runner sends a session to the installed
# score server, which verifies it with the installed runner; the client is loaded from
# lib/<multiarch>/trompelino only then. The install still works once moved elsewhere (its client
# too), and a player's folder that cannot be made stops both programs before anything starts.
# Below another prefix the programs are in bin, and find the data from there too.
# Usage: staged.sh BUILD-DIR
set -euo pipefail
export LC_ALL=C.UTF-8
build=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
server=
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "staged install: $*" >&2
  exit 1
}

stage=$work/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log" ||
  fail "cmake --install failed: $(cat "$work/install.log")"
usr=$stage/usr
# Below /usr the programs are a game's, in /usr/games.
games=$usr/games
share=$usr/share/trompelino
app=org.trompelino.Trompelino

for file in games/trompelino games/trompelino-script games/trompelino-tool \
  games/trompelino-scores share/trompelino/records.dat share/doc/trompelino/copyright \
  share/trompelino/fases.txt share/applications/$app.desktop share/metainfo/$app.metainfo.xml \
  share/man/man6/trompelino.6.gz share/man/man1/trompelino-script.1.gz \
  share/man/man1/trompelino-tool.1.gz share/doc/trompelino/modding.md \
  share/doc/trompelino/changelog.gz \
  "lib/$(gcc -print-multiarch)/trompelino/trompelino-submit.so"; do
  [[ -f $usr/$file ]] || fail "the install lacks $file"
done
for size in 16 32 48 64 128 256; do
  icon=$usr/share/icons/hicolor/${size}x${size}/apps/trompelino.png
  [[ $(identify -format '%wx%h' "$icon" 2>/dev/null) == "${size}x${size}" ]] ||
    fail "no ${size}x${size} icon at $icon"
done
desktop-file-validate "$usr/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/$app.metainfo.xml" >"$work/as.log" 2>&1 ||
  fail "appstreamcli validate: $(cat "$work/as.log")"
for item in '<developer_name>' '<url type="homepage">https://' '<screenshot type="default">'; do
  grep -qF "$item" "$usr/share/metainfo/$app.metainfo.xml" || fail "the metainfo has no $item"
done
for page in man6/trompelino.6.gz man1/trompelino-script.1.gz man1/trompelino-tool.1.gz \
  man1/trompelino-scores.1.gz; do
  warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$usr/share/man/$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$page: $warnings"
  # Every option the program's usage names has its entry in the page.
  program=${page#*/}
  program=${program%.*.gz}
  for option in $("$games/$program" --help | grep -oE '^  --[a-z-]+' | sort -u); do
    zcat "$usr/share/man/$page" | grep -qE "^\.B[IR]? ${option//-/\\\\-}( |$)" ||
      fail "$page has no entry for $option"
  done
done

# As a player runs it: from elsewhere, a home of its own, nothing of the build's environment.
chmod -R a-w "$share"
(cd "$share" && sha256sum -- *) >"$work/installed.sha256"
mkdir -p "$work/home" "$work/elsewhere"
player=$work/home/.local/share/trompelino
run() {
  (cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" "$@")
}
sed "s#@DATA@#$share#g" "$here/high-score.script" >"$work/high-score.script"
printf 'until text "Pulsa una tecla para empezar"\n' >"$work/notice.script"

run "$games/trompelino-script" --installed "$work/notice.script" >"$work/out" ||
  fail "the installed runner cannot show the notice: $(cat "$work/out")"
[[ -d $player && -z $(ls -A "$player") ]] || fail "the player's folder is not made empty"

# The installed server on a free port of 127.0.0.1, verifying with the installed runner and data.
(cd "$work/elsewhere" && exec env -i PATH=/usr/bin:/bin HOME="$work/home" \
  "$games/trompelino-scores" --db "$work/scores.db" --port 0 --port-file "$work/port" \
  --work "$work/server" >/dev/null 2>"$work/server.log") &
server=$!
for _ in $(seq 200); do [[ -s $work/port ]] && break; sleep 0.1; done
[[ -s $work/port ]] || fail "the installed server did not start: $(cat "$work/server.log")"
run "$games/trompelino-script" --installed --record "$work/notice.rec" \
  --submit "http://127.0.0.1:$(cat "$work/port")" "$work/notice.script" >"$work/out" 2>&1 ||
  fail "the installed runner's --submit: $(cat "$work/out")"
grep -q '^verified, no game on the board' "$work/out" ||
  fail "the installed server's verdict: $(cat "$work/out")"
kill "$server"
wait "$server" || true
server=

# The player's own level file, over the installed one.
cp "$here/forty-bricks.txt" "$player/fases.txt"
run "$games/trompelino-script" --installed --time-limit 2000000 "$work/high-score.script" \
  >"$work/out" 2>&1 || fail "the game with a high score: $(tail -5 "$work/out")"
expected="06 54 52 4f 4d 50 4f dc 05 04 4e 55 42 45 20 20 b0 04 05 46 45 52 52 4f 20 84 03
  06 42 4f 4c 49 54 41 58 02 04 41 42 43 0d 00 00 90 01"
got=$(od -An -v -tx1 "$player/records.dat" 2>/dev/null | tr -s ' \n' ' ' | xargs)
[[ $got == "$(echo $expected)" ]] || fail "the player's records.dat holds \"$got\""
(cd "$share" && sha256sum --quiet -c "$work/installed.sha256") || fail "the installed folder changed"
[[ -z $(find "$share" -newer "$work/installed.sha256") ]] || fail "an installed file was touched"

# The tool finds the installed data by itself; a mod of one level file, played over it, keeps its
# table under the player's scores/, starting from the installed one.
run "$games/trompelino-tool" check "$share" >"$work/out" 2>&1 ||
  fail "the installed tool's check: $(cat "$work/out")"
mkdir "$work/pack"
cp "$here/forty-bricks.txt" "$work/pack/fases.txt"
run "$games/trompelino-tool" levels --mod "$work/pack" "$work/pack/fases.txt" "$work/pack.png" \
  >"$work/out" 2>&1 || fail "the installed tool's level sheet: $(cat "$work/out")"
sed 's/^type abc$/type mod/' "$work/high-score.script" >"$work/mod-score.script"
run "$games/trompelino-script" --installed --mod "$work/pack" --time-limit 2000000 \
  "$work/mod-score.script" >"$work/out" 2>&1 || fail "the mod with a high score: $(tail -5 "$work/out")"
got=$(od -An -v -tx1 "$player"/scores/pack-*/records.dat 2>/dev/null | tr -s ' \n' ' ' | xargs)
mod_expected="06 54 52 4f 4d 50 4f dc 05 04 4e 55 42 45 20 20 b0 04 05 46 45 52 52 4f 20 84 03
  06 42 4f 4c 49 54 41 58 02 04 4d 4f 44 0d 00 00 90 01"
[[ $got == "$(echo $mod_expected)" ]] || fail "the mod's records.dat holds \"$got\""
got=$(od -An -v -tx1 "$player/records.dat" | tr -s ' \n' ' ' | xargs)
[[ $got == "$(echo $expected)" ]] || fail "the mod's game changed the player's own table"
(cd "$share" && sha256sum --quiet -c "$work/installed.sha256") || fail "the installed folder changed"

# $XDG_DATA_HOME names the player's folder; a folder that cannot be made stops both programs
# with the path and the reason, before a window or the notice.
(cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_DATA_HOME="$work/xdg" \
  "$games/trompelino-script" --installed "$work/notice.script" >/dev/null) ||
  fail "the runner with XDG_DATA_HOME set"
[[ -d $work/xdg/trompelino ]] || fail "no player's folder in XDG_DATA_HOME"
touch "$work/not-a-folder"
for program in trompelino-script trompelino; do
  args=(--installed "$work/notice.script")
  [[ $program == trompelino ]] && args=()
  rc=0
  (cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" \
    XDG_DATA_HOME="$work/not-a-folder" "$games/$program" "${args[@]}") >"$work/out" \
    2>"$work/err" || rc=$?
  [[ $rc != 0 ]] || fail "$program ran without a player's folder"
  grep -q "cannot make the player's folder $work/not-a-folder/trompelino: " "$work/err" ||
    fail "$program says \"$(cat "$work/err")\" without a player's folder"
  [[ ! -s $work/out ]] || fail "$program started without a player's folder"
done

# A moved install finds its data beside its programs.
chmod -R u+w "$stage"
mkdir -p "$stage/opt"
mv "$usr" "$stage/opt/moved"
run "$stage/opt/moved/games/trompelino-script" --installed "$work/notice.script" >/dev/null ||
  fail "the moved install cannot show the notice"
# Its client too, from the programs' folder; a server that is not there is said as such. Without
# the client only the sending fails, and says why.
moved_submit() {
  run "$stage/opt/moved/games/trompelino-script" --installed --record "$work/moved.rec" \
    --submit "http://127.0.0.1:$(cat "$work/port")" "$work/notice.script" >"$work/out" 2>&1
}
! moved_submit && grep -q "cannot connect" "$work/out" ||
  fail "the moved install's client: $(cat "$work/out")"
rm "$stage/opt/moved/lib/$(gcc -print-multiarch)/trompelino/trompelino-submit.so"
! moved_submit && grep -q "the score server's client cannot be loaded: " "$work/out" ||
  fail "without its client: $(cat "$work/out")"

# Below any other prefix the programs go where PATH looks, in bin, and find the data from there.
DESTDIR=$work/local cmake --install "$build" --prefix /usr/local >"$work/install.log" ||
  fail "cmake --install below /usr/local failed: $(cat "$work/install.log")"
[[ -x $work/local/usr/local/bin/trompelino && ! -e $work/local/usr/local/games ]] ||
  fail "below /usr/local the programs are not in bin"
run "$work/local/usr/local/bin/trompelino-script" --installed "$work/notice.script" >/dev/null ||
  fail "the install below /usr/local cannot show the notice"
echo "staged install: passed"
