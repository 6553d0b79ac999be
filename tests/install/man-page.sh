#!/usr/bin/env bash
# The man pages are written from the program's usage: every option of it gets an entry, in the
# usage's order, with the template's text where it has one and the usage's line where not, and a
# template describing an option the program does not take stops the build.
# Usage: man-page.sh MAN_PAGE.CMAKE
set -euo pipefail
script=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "man-page: $*" >&2
  exit 1
}

cat >"$work/prog" <<'PROGRAM'
#!/bin/sh
cat <<'USAGE'
usage: prog [OPTION]... FILE
Does things.

  --alpha DIR       read [all] of DIR
  --beta            a flag
  --gamma-ray N     a help that goes
                    on in a second line
USAGE
PROGRAM
chmod +x "$work/prog"
page() {
  cmake -DPROGRAM="$work/prog" -DTEMPLATE="$work/$1.in" -DOUTPUT="$work/$1" -DVERSION=7.1 \
    -P "$script" 2>"$work/err"
}

printf '%s\n' '.TH PROG 1 "" "prog @PROJECT_VERSION@"' '.SH OPTIONS' '.\" @option --beta' \
  'The flag; with it' '.RB [ \-\-alpha' '.IR dir ]' 'is read twice.' '.\" @options-end' \
  '.SH SEE ALSO' 'nothing' >"$work/good.1.in"
page good.1 || fail "a good template: $(cat "$work/err")"
expected='.TH PROG 1 "" "prog 7.1"
.SH OPTIONS
.TP
.BI \-\-alpha " dir"
Read [all] of DIR.
.TP
.B \-\-beta
The flag; with it
.RB [ \-\-alpha
.IR dir ]
is read twice.
.TP
.BI \-\-gamma\-ray " n"
A help that goes on in a second line.
.SH SEE ALSO
nothing'
[[ $(cat "$work/good.1") == "$expected" ]] || fail "the page written is
$(cat "$work/good.1")"

printf '%s\n' '.SH OPTIONS' '.\" @option --delta' 'Gone.' '.\" @options-end' >"$work/stale.1.in"
! page stale.1 || fail "a text for an option the program does not take was taken"
tr -s " \n" " " <"$work/err" | grep -q "the page describes --delta, which .* does not take" ||
  fail "the stale option is not named: $(cat "$work/err")"
[[ ! -e $work/stale.1 ]] || fail "a page was written for the stale template"
echo "man-page: passed"
