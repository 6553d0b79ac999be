#!/usr/bin/env bash
# The window's --submit: a session replayed in the window is sent to the score server when the
# window closes, and what the server answered is on standard output; without --submit nothing
# reaches the server.
# Usage: submit.sh GAME SERVER DATA-DIR SESSION
set -euo pipefail

game=$(realpath "$1")
server=$(realpath "$2")
data=$(realpath "$3")
session=$(realpath "$4")
source "$(dirname "$0")/x11.sh"
server_pid=
submit_cleanup() {
  if [[ -n $server_pid ]]; then kill "$server_pid" 2>/dev/null || true; fi
  x11_cleanup
}
trap submit_cleanup EXIT

mkdir "$work/tmp"
TMPDIR=$work/tmp "$server" --port 0 --port-file "$work/port" --db "$work/scores.db" \
  --no-installed --data "$data" 2>"$work/server.log" &
server_pid=$!
within 20 eval '[[ -s $work/port ]]' || fail "the server did not start: $(cat "$work/server.log")"
url=http://127.0.0.1:$(cat "$work/port")

# The first six seconds of a session, then closed: a short replay, with no game in it.
awk '!/^[0-9]/ || ($1 < 6000000 && $2 != "end")' "$session" >"$work/short.rec"
echo "6000000 end closed" >>"$work/short.rec"

start_xvfb
start_game "$game" "$data" --replay "$work/short.rec"
game_end 30
[[ $code == 0 ]] || fail "the replay ended with $code"
grep -q "session 1 from" "$work/server.log" && fail "a replay without --submit was sent"

start_game "$game" "$data" --replay "$work/short.rec" --submit "$url"
game_end 60
[[ $code == 0 ]] || fail "the replay with --submit ended with $code"
grep -qxF "submitted to $url: session 1" "$work/stdout" ||
  fail "the answer is not on standard output: $(cat "$work/stdout")"
grep -qxF "verified, no game on the board (no game in it was played to its end)" "$work/stdout" ||
  fail "the verdict is not on standard output: $(cat "$work/stdout")"
grep -q "session 1: verified" "$work/server.log" || fail "the server did not verify it"

kill "$server_pid"
wait "$server_pid" || fail "the server did not stop cleanly"
server_pid=
[[ -z $(ls -A "$work/tmp") ]] || fail "the server left $(ls "$work/tmp") behind"
echo "submit test: passed"
