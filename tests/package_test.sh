#!/usr/bin/env bash
# Builds the Debian package and checks its contents, its control data, and what lintian says.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -B "$out" > /dev/null)
deb=$(ls "$out"/letterhutsels_*.deb)
fail() { echo "package: $*" >&2; exit 1; }

contents=$(dpkg-deb -c "$deb")
metainfo=./usr/share/metainfo/invalid.letterhutsels.letterhutsels.metainfo.xml
for f in ./usr/games/letterhutsels ./usr/lib/games/letterhutsels/letterhutsels-window.so \
    ./usr/share/man/man6/letterhutsels.6.gz \
    ./usr/share/applications/letterhutsels.desktop $metainfo \
    ./usr/share/icons/hicolor/scalable/apps/letterhutsels.svg \
    ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/letterhutsels.png \
    ./usr/share/doc/letterhutsels/copyright ./usr/share/doc/letterhutsels/changelog.gz \
    ./usr/share/games/letterhutsels/words/{dieren,beroepen,regels}.txt; do
  grep -q " $f\$" <<< "$contents" || fail "lacks $f"
done
grep -q ' ./usr/local' <<< "$contents" && fail "installs under /usr/local"

info=$(dpkg-deb -f "$deb" Package Section Depends)
grep -q '^Package: letterhutsels' <<< "$info" || fail "package name"
grep -q '^Section: games' <<< "$info" || fail "section"
# libpulse0 and libqrencode4 are opened at run time, where shlibdeps cannot see them.
for lib in libncursesw6 libsdl2 libc6 libpulse0 libqrencode4; do
  grep -q "$lib" <<< "$info" || fail "Depends lacks $lib"
done
# Read whole before the match: grep -q would leave early, and pipefail would count tar's SIGPIPE.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/letterhutsels/copyright)
grep -q '^License: GPL-2+$' <<< "$copyright" || fail "copyright does not give the licence"
changelog=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/letterhutsels/changelog.gz | zcat)
for screen in terminal window "web page"; do
  grep -qi "$screen" <<< "$changelog" || fail "the changelog does not name the $screen"
done

# What software centres read: valid AppStream for the desktop entry that the package holds. An
# error or a warning fails; a remark does not.
mkdir "$out/tree"
dpkg-deb -x "$deb" "$out/tree"
appstreamcli validate --no-net "$out/tree/$metainfo" > "$out/appstream.log" 2>&1 ||
  fail "AppStream: $(cat "$out/appstream.log")"
launchable=$(grep -o '<launchable type="desktop-id">[^<]*' "$out/tree/$metainfo")
[[ -f $out/tree/usr/share/applications/${launchable##*>} ]] || fail "the metainfo launches no desktop entry it holds"

# No error and no warning; the informational tags the game's Dutch man page raises in an English
# spelling check are no fault.
tags=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[[ -z $tags ]] || fail "lintian: $tags"
echo "package: $(basename "$deb") holds the game, its man page, desktop entry, metainfo, icons," \
  "copyright and changelog; lintian reports no error or warning"
