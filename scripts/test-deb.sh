#!/usr/bin/env bash
# Installs the Debian package made by `make deb` on this machine (as root, with apt-get, so
# that its dependencies come too) and runs the installed programs: their versions, and a
# replayed game on a copy of the installed sample bases.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(ls build-deb/zorvo_*.deb)
[ "$(id -u)" -eq 0 ] || { echo "test-deb.sh: must run as root to install $deb" >&2; exit 1; }
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null

fail() { echo "test-deb.sh: $*" >&2; exit 1; }
# A package of a later commit is a later version, so the one just made is the one installed.
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-query -W -f='${Version}' zorvo)" = "$version" ] || fail "zorvo $version was not installed"
# Debian keeps games in /usr/games, on the PATH of users but not always of root.
export PATH="$PATH:/usr/games"
for program in zorvo basedit zorvo-replay qzb; do
  [ "$(command -v "$program")" = "/usr/games/$program" ] || fail "$program is not installed in /usr/games"
  [ "$("$program" --version)" = "$program $version" ] || fail "$program --version is not the package's $version"
done
err=$(env -u LC_ALL LANG=C.UTF-8 LANGUAGE=ru qzb verify 2>&1) && fail "qzb verify ran"
case $err in *"неизвестная команда"*) ;; *) fail "the installed qzb has no Russian messages: $err" ;; esac
qzb check /usr/share/zorvo/bases/base1.qzb /usr/share/zorvo/bases/base2.qzb /usr/share/zorvo/bases/base3.qzb \
  >/dev/null || fail "the installed sample bases do not check clean"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp /usr/share/zorvo/bases/base*.qzb "$work/"
# The loading summary, the welcome box, the rules, the first question; take the money;
# then leave through the post-game menu.
printf 'key Enter\nkey Enter\nkey Enter\nscreen\nkey m\nwait 5\nkey Down\nkey Enter\nkey Enter\n' >"$work/script"
(cd "$work" && zorvo-replay --clock 36000 script >screen.txt 2>status.txt) || fail "the replayed game failed"
grep -q 'replay: ended with status 0' "$work/status.txt" || fail "the game did not end: $(cat "$work/status.txt")"
grep -q ' A:  ' "$work/screen.txt" || fail "no question was shown"
echo "test-deb.sh: $deb installed; the programs run and a replayed game ended with status 0"
