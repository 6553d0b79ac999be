#!/usr/bin/env bash
# tools/setup on a machine that has nothing: `play` asks apt for what building and playing need
# and no test tool, and never runs npm (make play, install and deb work with no npm registry);
# `test` asks for the rest too and installs the browser tests' npm packages.
# Usage: setup.sh SOURCE-DIR
set -euo pipefail
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "setup: $*" >&2
  exit 1
}

# The machine's package tools, stood in for: nothing is installed, and each call is logged.
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
for tool in apt-get npm; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$work" >"$work/bin/$tool"
done
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin"/*

for use in play test; do
  rm -f "$work/calls"
  PATH="$work/bin:$PATH" "$source/tools/setup" "$use" >"$work/out" 2>&1 ||
    fail "tools/setup $use failed: $(cat "$work/out")"
  install=$(grep '^apt-get install' "$work/calls" || true)
  grep -q ' libsdl2-dev' <<<"$install" || fail "$use does not install libsdl2-dev"
  grep -q ' file' <<<"$install" || fail "$use does not install file, which make deb needs"
  for tool in libgtest-dev xvfb emscripten chromium; do
    if [[ $use == play ]]; then
      ! grep -q " $tool" <<<"$install" || fail "play installs $tool, a test tool"
    else
      grep -q " $tool" <<<"$install" || fail "test does not install $tool"
    fi
  done
  if [[ $use == play ]]; then
    ! grep -q '^npm' "$work/calls" || fail "play runs npm: $(grep '^npm' "$work/calls")"
  fi
done
! PATH="$work/bin:$PATH" "$source/tools/setup" games >/dev/null 2>&1 || fail "an unknown use is taken"
echo "setup: passed"
