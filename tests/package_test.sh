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
for f in ./usr/games/letterhutsels ./usr/share/man/man6/letterhutsels.6.gz \
    ./usr/share/applications/letterhutsels.desktop \
    ./usr/share/icons/hicolor/scalable/apps/letterhutsels.svg \
    ./usr/share/doc/letterhutsels/copyright ./usr/share/doc/letterhutsels/changelog.gz; do
  grep -q " $f\$" <<< "$contents" || fail "lacks $f"
done
grep -q ' ./usr/local' <<< "$contents" && fail "installs under /usr/local"

info=$(dpkg-deb -f "$deb" Package Section Depends)
grep -q '^Package: letterhutsels' <<< "$info" || fail "package name"
grep -q '^Section: games' <<< "$info" || fail "section"
for lib in libncursesw6 libsdl2 libc6; do
  grep -q "$lib" <<< "$info" || fail "Depends lacks $lib"
done
# Read whole before the match: grep -q would leave early, and pipefail would count tar's SIGPIPE.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/letterhutsels/copyright)
grep -q '^License: GPL-2+$' <<< "$copyright" || fail "copyright does not give the licence"

# No error and no warning; the informational tags the game's Dutch man page raises in an English
# spelling check are no fault.
tags=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[[ -z $tags ]] || fail "lintian: $tags"
echo "package: $(basename "$deb") holds the game, its man page, desktop entry, icon, copyright" \
  "and changelog; lintian reports no error or warning"
