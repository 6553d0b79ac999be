#!/usr/bin/env bash
# The runner reads its script as it goes: a script of 300 000 commands runs in about the memory
# of one of a thousand (each command held costed some 260 bytes when the whole script was read
# first), and a bad line at its end is still refused with its number before the program starts.
# Usage: long-script.sh RUNNER DATA-DIR
set -euo pipefail
runner=$(realpath "$1") data=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/long-script.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The sanitizer's quarantine would hold every command freed: kept small, as in the soak.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=1:thread_local_quarantine_size_kb=64}

script() {
  echo 'until text "Pulsa una tecla para empezar"'
  awk -v n="$1" 'BEGIN { for (i = 0; i < n; ++i) print "expect mode text" }'
}
script 1000 >"$work/short.script"
script 300000 >"$work/long.script"

# peak_kb SCRIPT: the runner's peak memory over a run of SCRIPT, which must end as it should.
peak_kb() {
  python3 - "$runner" "$1" "$data" <<'PY'
import resource, subprocess, sys
runner, script, data = sys.argv[1:]
run = subprocess.run([runner, script], cwd=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
if run.returncode != 0 or not run.stdout.rstrip().endswith(b"stopped 0"):
    sys.exit(f"{script}: status {run.returncode}: {run.stderr.decode()[-300:]}")
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}
short=$(peak_kb "$work/short.script")
long=$(peak_kb "$work/long.script")
if ((long - short > 16 * 1024)); then
  echo "FAIL: 300 000 commands took $((long - short)) KB more than a thousand" >&2
  exit 1
fi

echo 'bogus' >>"$work/long.script"
rc=0
(cd "$data" && "$runner" "$work/long.script") >"$work/out" 2>"$work/err" || rc=$?
if [[ $rc != 2 ]] || ! grep -q "long.script:300002: " "$work/err" || [[ -s $work/out ]]; then
  echo "FAIL: a bad last line: status $rc, $(cat "$work/err")" >&2
  exit 1
fi
echo "long-script: peak $short KB for a thousand commands, $long KB for 300 000"
