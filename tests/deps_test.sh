#!/usr/bin/env bash
# What each make target installs before it builds: a player's targets bring the game's build and
# run dependencies and none of the test, web or packaging tools; and scripts/install-deps installs
# only what is missing, through sudo when not root, without questions under CI.
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "deps: $*" >&2; exit 1; }
unset MAKEFLAGS MFLAGS MAKELEVEL  # the make that runs this test passes its own variables down
deps=$source/scripts/install-deps

# The packages a target installs: those of the groups its commands name, in a build folder that
# does not exist yet, as on a fresh clone.
installs() {
  local commands groups
  commands=$(make -n -C "$source" BUILD="$work/build" WEB_BUILD="$work/web" "$1" 2>&1) ||
    fail "make -n $1: $commands"
  groups=$(grep -o 'scripts/install-deps [a-z ]*' <<< "$commands" | cut -d' ' -f2- | xargs -n1 | sort -u | xargs)
  [[ -n $groups ]] || fail "make $1 installs nothing"
  "$deps" --list $groups | sort -u
}
game=$("$deps" --list game | sort -u)
developer_tools="libgtest-dev libgmock-dev libvterm-dev xvfb xdotool pulseaudio lintian appstream
  desktop-file-utils chromium nodejs npm zbar-tools vde2 nftables emscripten dpkg-dev"
for tool in $developer_tools; do
  grep -qx "$tool" <<< "$game" && fail "the game's group holds $tool"
done
for target in play game window install; do
  [[ $(installs $target) == "$game" ]] || fail "make $target installs more or less than the game's group"
done
web=$(installs web)
[[ $(comm -23 <(echo "$web") <(echo "$game") | xargs) == emscripten ]] ||
  fail "make web adds more or less than emscripten: $web"
tested=$(installs test)
for tool in $developer_tools; do
  grep -qx "$tool" <<< "$tested" || fail "make test does not install $tool"
done
[[ $(comm -23 <(installs package) <(echo "$game") | xargs) == "dpkg-dev file" ]] ||
  fail "make package adds more or less than the packaging tools"
grep -q -- '-DLH_TESTS=OFF' <(make -n -C "$source" BUILD="$work/build" play) ||
  fail "make play configures a build with the tests, which need the test tools"
"$deps" no-such-group 2> /dev/null && fail "an unknown group is no error"

# The install itself against stand-ins for dpkg, apt-get, sudo and id that note what they are
# asked. Only the tools the script needs are on the PATH, so that a real node does not count.
bin=$work/bin
mkdir "$bin"
for tool in sed xargs echo; do ln -s "$(type -P $tool)" "$bin/$tool"; done
cat > "$bin/dpkg-query" << 'EOF'
#!/bin/bash
[[ " $INSTALLED " == *" ${@: -1} "* ]] && echo "install ok installed"
EOF
cat > "$bin/apt-get" << 'EOF'
#!/bin/bash
echo "apt-get $*" >> "$LOG"
EOF
cat > "$bin/sudo" << 'EOF'
#!/bin/bash
if [[ $1 == -n ]]; then echo -n "sudo -n " >> "$LOG"; shift; else echo -n "sudo " >> "$LOG"; fi
"$@"
EOF
echo 'echo "$USER_ID"' > "$bin/id"
mkdir "$work/node"
printf '#!/bin/sh\n' | tee "$work/node/node" > "$work/node/npm"
chmod +x "$bin"/* "$work/node"/*
# One run of `install-deps test`: USER_ID CI PATH and the packages installed; prints what it asked.
attempt() {
  : > "$work/log"
  env -i PATH="$3" LOG="$work/log" USER_ID="$1" CI="$2" INSTALLED="${*:4}" "$BASH" "$deps" test \
    > /dev/null 2>&1 || fail "install-deps failed as $1 under CI='$2' with $3"
  cat "$work/log"
}
test_group=$("$deps" --list test | xargs)
everything_but() { xargs -n1 <<< "$test_group" | grep -vxF -f <(xargs -n1 <<< "$*") | xargs; }
apt() { printf '%s\n' "${1}apt-get update -q" "${1}apt-get install -y -q --no-install-recommends $2"; }

[[ -z $(attempt 0 "" "$bin" $test_group) ]] || fail "nothing was missing, yet install-deps asked for some"
[[ $(attempt 0 "" "$bin" $(everything_but xvfb lintian)) == "$(apt "" "xvfb lintian")" ]] ||
  fail "as root it should install just the two missing, without sudo: $(cat "$work/log")"
[[ $(attempt 1000 true "$bin") == "$(apt "sudo -n " "$test_group")" ]] ||
  fail "under CI sudo must not ask for a password: $(cat "$work/log")"
[[ $(attempt 1000 "" "$bin:$work/node") == "$(apt "sudo " "$(everything_but nodejs npm)")" ]] ||
  fail "a node of its own serves for nodejs and npm, and sudo may ask: $(cat "$work/log")"
echo "deps: each target installs its groups and no more; the game's holds no developer tool"
