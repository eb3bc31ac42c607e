#!/bin/sh
# Installs the build into a scratch prefix and checks that it is complete and usable:
# the programs, their manual pages, the desktop entries, the icon, and the sample bases,
# which the programs copy into the player's own folder when started elsewhere.
# usage: install_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
prefix=$(mktemp -d /tmp/zorvo-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/zorvo bin/basedit bin/zorvo-replay bin/qzb; do
    [ -x "$prefix/$f" ] || fail "$f is not installed"
done
for f in share/man/man6/zorvo.6.gz share/man/man1/basedit.1.gz share/man/man1/qzb.1.gz \
    share/man/man1/zorvo-replay.1.gz share/man/ru/man6/zorvo.6.gz share/man/ru/man1/basedit.1.gz \
    share/man/ru/man1/qzb.1.gz share/man/ru/man1/zorvo-replay.1.gz share/applications/zorvo.desktop \
    share/applications/basedit.desktop \
    share/icons/hicolor/scalable/apps/zorvo.svg share/zorvo/bases/base1.qzb \
    share/zorvo/bases/base2.qzb share/zorvo/bases/base3.qzb share/locale/ru/LC_MESSAGES/zorvo.mo; do
    [ -s "$prefix/$f" ] || fail "$f is not installed"
done
for page in share/man/man6/zorvo.6.gz share/man/ru/man6/zorvo.6.gz; do
    text=$(gzip -dc "$prefix/$page")
    case $text in *@*) fail "$page holds an unreplaced placeholder" ;; esac
    case $text in *"$prefix/share/zorvo/bases"*) ;; *) fail "$page does not name the sample bases" ;; esac
done
case $(gzip -dc "$prefix/share/man/ru/man1/qzb.1.gz") in *"ПАРАМЕТРЫ"*) ;; *) fail "the Russian qzb.1 is not Russian" ;; esac

for program in zorvo basedit zorvo-replay qzb; do
    [ "$("$prefix/bin/$program" --version)" = "$program $version" ] || fail "$program --version"
done

# The installed programs find their installed messages.
err=$(env -u LC_ALL LANG=C.UTF-8 LANGUAGE=ru "$prefix/bin/qzb" verify 2>&1) && fail "qzb verify ran"
case $err in *"неизвестная команда"*) ;; *) fail "the installed qzb has no Russian messages: $err" ;; esac

# The desktop entries start the installed programs by name, and name the installed icon.
for entry in zorvo basedit; do
    file="$prefix/share/applications/$entry.desktop"
    [ "$(sed -n 's/^Exec=//p' "$file")" = "$entry" ] || fail "$entry.desktop does not start $entry"
    [ -x "$prefix/bin/$entry" ] || fail "$entry.desktop starts a program that is not installed"
    grep -qx 'Icon=zorvo' "$file" || fail "$entry.desktop names no icon"
done
# They are named as the programs name themselves on their screens.
grep -qx 'Name=О, звездоловка!' "$prefix/share/applications/zorvo.desktop" || fail "zorvo.desktop: not the game's name"
grep -qx 'Name\[ru\]=О, звездоловка!' "$prefix/share/applications/zorvo.desktop" || fail "zorvo.desktop: no Name[ru]"
grep -qx 'Name=Редактор баз' "$prefix/share/applications/basedit.desktop" || fail "basedit.desktop: not the editor's name"

# Started from a folder without bases, the installed programs use the player's own
# folder, which gets the samples the first time, and say so. With no display and no
# terminal they then stop at once with their message, which shows that they ran.
home="$prefix/home"
empty="$prefix/empty"
mkdir -p "$home/.local/share/zorvo" "$empty"
printf 'mine' >"$home/.local/share/zorvo/base2.qzb"  # a base of the player's own stays
for program in zorvo basedit; do
    status=0
    err=$(cd "$empty" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_DATA_HOME HOME="$home" \
        "$prefix/bin/$program" </dev/null 2>&1 >/dev/null) || status=$?
    [ "$status" -eq 1 ] || fail "$program ended with $status, not 1 (no display): $err"
    case $err in *"$program: using the question bases in $home/.local/share/zorvo"*) ;;
        *) fail "$program did not say which folder it uses: $err" ;; esac
    case $err in *"$program: cannot show the screen: no graphical display"*) ;; *) fail "unexpected: $err" ;; esac
done
[ -z "$(ls -A "$empty")" ] || fail "the programs created files in the folder they were started from"
cmp -s "$home/.local/share/zorvo/base1.qzb" "$prefix/share/zorvo/bases/base1.qzb" || fail "base1.qzb not copied"
cmp -s "$home/.local/share/zorvo/base3.qzb" "$prefix/share/zorvo/bases/base3.qzb" || fail "base3.qzb not copied"
[ "$(cat "$home/.local/share/zorvo/base2.qzb")" = "mine" ] || fail "the player's own base2.qzb was replaced"

# A folder that holds a base is the player's choice: the game runs there, as always.
printf '' >"$empty/base1.qzb"
err=$(cd "$empty" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$home" \
    "$prefix/bin/zorvo" </dev/null 2>&1 >/dev/null) || true
case $err in *"using the question bases"*) fail "zorvo left a folder that holds a base: $err" ;; esac

# --bases names the folder.
err=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$home" \
    "$prefix/bin/zorvo" --bases "$prefix/missing" </dev/null 2>&1 >/dev/null) && fail "--bases of a missing folder ran"
case $err in *"no such folder"*) ;; *) fail "--bases of a missing folder: $err" ;; esac
# In a real window (a private Xvfb): the installed game, started from an empty folder by a
# player with no folder of their own yet, makes it, shows its first screen and creates
# nothing where it was started.
if command -v Xvfb >/dev/null 2>&1; then
    fresh="$prefix/fresh-home"
    window_dir="$prefix/window"
    mkdir -p "$fresh" "$window_dir"
    exec 8>"$prefix/display"
    Xvfb -displayfd 8 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb=$!
    exec 8>&-
    for _ in $(seq 100); do [ -s "$prefix/display" ] && break; sleep 0.05; done
    [ -s "$prefix/display" ] || { kill "$xvfb"; fail "Xvfb did not start"; }
    (cd "$window_dir" && env -u WAYLAND_DISPLAY -u XDG_DATA_HOME DISPLAY=":$(cat "$prefix/display")" \
        SDL_VIDEODRIVER=x11 HOME="$fresh" "$prefix/bin/zorvo" </dev/null >/dev/null 2>"$prefix/window.err") &
    game=$!
    shown=no
    for _ in $(seq 200); do
        if DISPLAY=":$(cat "$prefix/display")" xdotool search --onlyvisible --class zorvo >/dev/null 2>&1; then
            shown=yes
            break
        fi
        sleep 0.05
    done
    kill "$game" 2>/dev/null; wait "$game" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true
    [ $shown = yes ] || fail "the installed game showed no window: $(cat "$prefix/window.err")"
    grep -q "zorvo: using the question bases in $fresh/.local/share/zorvo (the sample bases were copied there)" \
        "$prefix/window.err" || fail "the windowed game did not say which folder it uses: $(cat "$prefix/window.err")"
    for name in base1.qzb base2.qzb base3.qzb; do
        cmp -s "$fresh/.local/share/zorvo/$name" "$prefix/share/zorvo/bases/$name" || fail "$name not copied for the window"
    done
    [ -z "$(ls -A "$window_dir")" ] || fail "the windowed game created files where it was started"
fi
echo "install_test: ok"
