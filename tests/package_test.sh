#!/usr/bin/env bash
# Builds the Debian package and checks its contents and its control data.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

(cd "$build" && cpack -B "$out" > /dev/null)
deb=$(ls "$out"/letterhutsels_*.deb)
fail() { echo "package: $*" >&2; exit 1; }

contents=$(dpkg-deb -c "$deb")
for f in ./usr/bin/letterhutsels ./usr/share/man/man6/letterhutsels.6.gz \
    ./usr/share/applications/letterhutsels.desktop \
    ./usr/share/icons/hicolor/scalable/apps/letterhutsels.svg; do
  grep -q " $f\$" <<< "$contents" || fail "lacks $f"
done
grep -q ' ./usr/local' <<< "$contents" && fail "installs under /usr/local"

info=$(dpkg-deb -f "$deb" Package Section Depends)
grep -q '^Package: letterhutsels' <<< "$info" || fail "package name"
grep -q '^Section: games' <<< "$info" || fail "section"
for lib in libncursesw6 libsdl2 libc6; do
  grep -q "$lib" <<< "$info" || fail "Depends lacks $lib"
done
echo "package: $(basename "$deb") holds the game, its man page, desktop entry and icon"
