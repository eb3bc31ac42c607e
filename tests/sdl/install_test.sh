#!/bin/sh
# Installs the build into a scratch prefix and checks that it is complete and usable:
# the programs, their manual pages, the desktop entry, its icon and launcher, and the
# sample bases, which the launcher copies into the player's own folder.
# usage: install_test.sh BUILD_DIR
set -eu
build=$1
prefix=$(mktemp -d /tmp/zorvo-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/zorvo bin/basedit bin/zorvo-replay; do
    [ -x "$prefix/$f" ] || fail "$f is not installed"
done
for f in share/man/man6/zorvo.6 share/man/man1/basedit.1 share/applications/zorvo.desktop \
    share/icons/hicolor/scalable/apps/zorvo.svg share/zorvo/bases/base1.qzb \
    share/zorvo/bases/base2.qzb share/zorvo/bases/base3.qzb; do
    [ -s "$prefix/$f" ] || fail "$f is not installed"
done
grep -q '@' "$prefix/share/man/man6/zorvo.6" && fail "zorvo.6 holds an unreplaced placeholder"
grep -q "$prefix/share/zorvo/bases" "$prefix/share/man/man6/zorvo.6" || fail "zorvo.6 does not name the sample bases"

[ "$("$prefix/bin/zorvo" --version)" = "zorvo 1.0.0" ] || fail "zorvo --version"
[ "$("$prefix/bin/basedit" --version)" = "basedit 1.0.0" ] || fail "basedit --version"

# The desktop entry starts the installed launcher, and names the installed icon.
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/zorvo.desktop")
[ -x "$exec_line" ] || fail "the desktop entry's Exec=$exec_line is not an installed program"
grep -qx 'Icon=zorvo' "$prefix/share/applications/zorvo.desktop" || fail "the desktop entry names no icon"

# The launcher fills the player's folder with the samples and runs the game there. With
# no display the game stops at once with its message, which shows that it ran.
home="$prefix/home"
mkdir -p "$home/.local/share/zorvo"
printf 'mine' >"$home/.local/share/zorvo/base2.qzb"  # a base of the player's own stays
status=0
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_DATA_HOME HOME="$home" \
    "$exec_line" 2>&1 >/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "the launched game ended with $status, not 1 (no display): $err"
case $err in *"zorvo: cannot show the screen: no graphical display"*) ;; *) fail "unexpected: $err" ;; esac
cmp -s "$home/.local/share/zorvo/base1.qzb" "$prefix/share/zorvo/bases/base1.qzb" || fail "base1.qzb not copied"
cmp -s "$home/.local/share/zorvo/base3.qzb" "$prefix/share/zorvo/bases/base3.qzb" || fail "base3.qzb not copied"
[ "$(cat "$home/.local/share/zorvo/base2.qzb")" = "mine" ] || fail "the player's own base2.qzb was replaced"
echo "install_test: ok"
