#!/usr/bin/env bash
# The Debian package of the install (make deb): built with CPack from this build, it holds the
# programs (in /usr/games, as Debian keeps a game's), the data, the desktop entry, the icons, the
# metainfo, the man pages, the copyright file and the score server's client below /usr, passes lintian,
# depends on the libraries the programs link, and once unpacked elsewhere plays from there.
# (Installing it with apt changes the machine, so that is left to a person: see the README.)
# Usage: package.sh BUILD-DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "package: $*" >&2
  exit 1
}

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(tail -n 5 "$work/cpack.log")"
deb=$(find "$work/out" -maxdepth 1 -name 'trompelino_*.deb' | head -n 1)
[[ -n $deb ]] || fail "no package made"

info=$(dpkg-deb --info "$deb")
for field in "Package: trompelino" "Section: games" "Depends: .*libsdl2" "Depends: .*libpng"; do
  grep -Eq "^ $field" <<<"$info" || fail "the package's control lacks \"$field\""
done
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for file in ./usr/games/trompelino ./usr/games/trompelino-script ./usr/games/trompelino-tool \
  ./usr/games/trompelino-scores ./usr/share/trompelino/records.dat ./usr/share/doc/trompelino/copyright \
  ./usr/share/applications/org.trompelino.Trompelino.desktop \
  ./usr/share/metainfo/org.trompelino.Trompelino.metainfo.xml \
  ./usr/share/icons/hicolor/48x48/apps/trompelino.png ./usr/share/man/man6/trompelino.6.gz \
  "./usr/lib/$(gcc -print-multiarch)/libretro/trompelino_libretro.so" \
  ./usr/share/libretro/info/trompelino_libretro.info \
  "./usr/lib/$(gcc -print-multiarch)/trompelino/trompelino-submit.so"; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done

# Debian's own checks, every error and warning.
# lintian keeps a scratch file of its own in the temporary folder: this test's, removed at exit.
TMPDIR=$work lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'root privileges' "$work/lintian.log")"

dpkg-deb -x "$deb" "$work/root"
mkdir "$work/home" "$work/elsewhere"
printf 'until text "Pulsa una tecla para empezar"\n' >"$work/notice.script"
(cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" \
  "$work/root/usr/games/trompelino-script" --installed "$work/notice.script") >"$work/run.out" 2>&1 ||
  fail "the unpacked runner cannot show the notice: $(tail -n 3 "$work/run.out")"
echo "package: passed"
