#!/usr/bin/env bash
# Installs into a temporary prefix and checks what a packager and a user find there.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" > /dev/null

fail() { echo "install: $*" >&2; exit 1; }
[[ -x $prefix/bin/letterhutsels ]] || fail "no executable in bin/"
man=$prefix/share/man/man6/letterhutsels.6.gz
[[ -f $man ]] || fail "no man page in section 6"
desktop=$prefix/share/applications/letterhutsels.desktop
[[ -f $desktop ]] || fail "no desktop entry"
[[ -f $prefix/share/icons/hicolor/scalable/apps/letterhutsels.svg ]] || fail "no icon"

# The man page renders without a single warning, and names the keys and the exit statuses.
warnings=$(zcat "$man" | groff -ww -mandoc -Tutf8 2>&1 > /dev/null)
[[ -z $warnings ]] || fail "man page warnings: $warnings"
page=$(zcat "$man" | groff -mandoc -Tutf8 2> /dev/null | sed 's/.\x08//g')
for word in NAAM TOETSEN AFSLUITSTATUS Escape Spatie Enter Tab 130; do
  grep -q "$word" <<< "$page" || fail "man page lacks $word"
done

desktop-file-validate "$desktop" || fail "desktop entry invalid"
grep -qx 'Terminal=false' "$desktop" || fail "desktop entry asks for a terminal; the game opens its own window"
grep -qx 'Exec=letterhutsels --window' "$desktop" || fail "desktop entry does not open the game's window"

"$prefix/bin/letterhutsels" --version | grep -q '^letterhutsels [0-9]' || fail "--version"

# What the install laid out is listed, so that uninstall can take it away again.
manifest=$build/install_manifest.txt
for f in bin/letterhutsels share/man/man6/letterhutsels.6.gz share/applications/letterhutsels.desktop; do
  grep -qx "$prefix/$f" "$manifest" || fail "manifest lacks $f"
done
echo "install: all in place under $prefix"
