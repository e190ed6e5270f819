#!/usr/bin/env bash
# Installs as a packager and a user do (`make install`, staged with DESTDIR and not), checks what
# they find there, and that `make uninstall` takes away exactly what each install wrote and the
# folders it made: nothing of another install, of another program, changed since, or there before.
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install: $*" >&2; exit 1; }
# The make that runs this test passes its own variables down; this test names its own.
unset MAKEFLAGS MFLAGS MAKELEVEL
mk() {
  make -s -C "$source" BUILD="$build" INSTALLED="$work/installed.txt" "$@" > "$work/make.log" 2>&1 ||
    { cat "$work/make.log" >&2; fail "make $*"; }
}
folders() { (cd "$1" && find . -type d | LC_ALL=C sort | xargs); }

mk install DESTDIR="$work/stage" PREFIX=/usr
root=$work/stage/usr
icons=()
for size in 16 32 48 64 128 256; do icons+=(share/icons/hicolor/${size}x$size/apps/letterhutsels.png); done
files=(games/letterhutsels lib/games/letterhutsels/letterhutsels-window.so
  share/man/man6/letterhutsels.6.gz
  share/applications/letterhutsels.desktop share/icons/hicolor/scalable/apps/letterhutsels.svg
  "${icons[@]}" share/metainfo/invalid.letterhutsels.letterhutsels.metainfo.xml
  share/doc/letterhutsels/copyright share/doc/letterhutsels/changelog.gz
  share/games/letterhutsels/words/{dieren,beroepen,regels}.txt)
for f in "${files[@]}"; do [[ -f $root/$f ]] || fail "no $f under the DESTDIR"; done
for icon in "${icons[@]}"; do
  size=${icon#share/icons/hicolor/} size=${size%%x*}
  [[ $(file -b "$root/$icon") == "PNG image data, $size x $size,"* ]] || fail "$icon is not $size x $size"
done
[[ -x $root/games/letterhutsels ]] || fail "the game is not executable"
"$root/games/letterhutsels" --check-words="$root/share/games/letterhutsels/words/dieren.txt" > /dev/null ||
  fail "the installed example list does not play"
version=$("$root/games/letterhutsels" --version)
grep -q '^letterhutsels [0-9]' <<< "$version" || fail "--version"
# The window's module is found where the install put it: without a display the window itself
# says so, which only the module can.
refusal=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/games/letterhutsels" --window 2>&1 || true)
grep -q 'geen grafisch scherm' <<< "$refusal" || fail "the window's module was not opened: $refusal"

# The man page renders without a single warning, has the sections of a game's page, credits the
# original, and no Dutch word is hyphenated by English rules, however narrow the page.
man=$root/share/man/man6/letterhutsels.6.gz
warnings=$(zcat "$man" | groff -ww -mandoc -Tutf8 2>&1 > /dev/null)
[[ -z $warnings ]] || fail "man page warnings: $warnings"
page=$(zcat "$man" | groff -mandoc -Tutf8 2> /dev/null | sed 's/.\x08//g')
for word in NAAM OVERZICHT TOETSEN AFSLUITSTATUS "ZIE OOK" GESCHIEDENIS BUGS "ZUM Software" \
    Escape Spatie Enter Tab 130 hangman GPL; do
  grep -q "$word" <<< "$page" || fail "man page lacks $word"
done
narrow=$(zcat "$man" | groff -mandoc -Tutf8 -rLL=36n 2> /dev/null | sed 's/.\x08//g')
if grep -nE '[[:alpha:]](‐|-)$' <<< "$narrow"; then fail "man page hyphenates words"; fi

desktop=$root/share/applications/letterhutsels.desktop
desktop-file-validate "$desktop" || fail "desktop entry invalid"
grep -qx 'Terminal=false' "$desktop" || fail "desktop entry asks for a terminal; the game opens its own window"
grep -qx 'Exec=letterhutsels --window' "$desktop" || fail "desktop entry does not open the game's window"

# Two more installs, one into a plain prefix that has a folder of its own already; a file of
# another program beside the game; a file changed after its install.
mkdir -p "$work/local/share/doc"
mk install PREFIX="$work/local"
[[ -x $work/local/games/letterhutsels ]] || fail "no game in PREFIX/games"
mk install DESTDIR="$work/other" PREFIX=/usr
touch "$root/games/another-game"
echo "Hidden=true" >> "$work/other/usr/share/applications/letterhutsels.desktop"

mk uninstall DESTDIR="$work/stage" PREFIX=/usr
for f in "${files[@]}"; do [[ ! -e $root/$f ]] || fail "uninstall left $f"; done
[[ -f $root/games/another-game ]] || fail "uninstall removed another program's file"
[[ $(folders "$work/stage") == ". ./usr ./usr/games" ]] ||
  fail "uninstall left other folders than the other program's: $(folders "$work/stage")"
grep -q "usr/games/ holds what the install did not write" "$work/make.log" ||
  fail "uninstall did not say why it left a folder"
[[ -x $work/local/games/letterhutsels ]] || fail "uninstall removed the plain prefix's install"
[[ -x $work/other/usr/games/letterhutsels ]] || fail "uninstall removed another DESTDIR's install"

mk uninstall DESTDIR="$work/other" PREFIX=/usr
[[ ! -e $work/other/usr/games/letterhutsels ]] || fail "the second uninstall left the game"
[[ -f $work/other/usr/share/applications/letterhutsels.desktop ]] ||
  fail "uninstall removed a file changed since its install"
grep -q "letterhutsels.desktop has changed since the install" "$work/make.log" ||
  fail "uninstall did not say why it left a file"

mk uninstall PREFIX="$work/local"
[[ $(folders "$work/local") == ". ./share ./share/doc" ]] ||
  fail "uninstall of the plain prefix left more or less than what was there before: $(folders "$work/local")"
mk uninstall PREFIX="$work/local"  # nothing left to do is no failure
[[ ! -s $work/installed.txt ]] || fail "the list keeps files after every uninstall"
mk install DESTDIR="$work/stage" PREFIX=/usr
mk uninstall DESTDIR="$work/stage" PREFIX=/usr
[[ $(folders "$work/stage") == ". ./usr ./usr/games" ]] ||
  fail "an install over folders an uninstall left behind took them as its own"

# An install in a build folder of its own builds the game alone, without tests and benchmarks,
# and a Debian packaging's own copyright and changelog can take the place of the project's.
CMAKE_FLAGS=-DLH_INSTALL_DOCS=OFF mk install BUILD="$work/game" JOBS=2 DESTDIR="$work/nodocs" PREFIX=/usr
grep -qx 'LH_TESTS:BOOL=OFF' "$work/game/CMakeCache.txt" || fail "make install configured the tests"
[[ ! -e $work/game/tests && ! -e $work/game/bench ]] || fail "make install built the tests or benchmarks"
[[ -x $work/nodocs/usr/games/letterhutsels ]] || fail "the game's own build installed no game"
[[ ! -e $work/nodocs/usr/share/doc ]] || fail "LH_INSTALL_DOCS=OFF installed share/doc"
echo "install: laid out and taken away again under $work"
