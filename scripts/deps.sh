#!/usr/bin/env bash
# Installs the Debian packages that a task needs, when they are missing:
#   deps.sh build   building and playing (the default)
#   deps.sh test    also every test: windows under Xvfb, the terminal under tmux, the
#                   manual pages' lint, the sanitizers and the fuzzers, the Russian
#                   messages (a Russian locale made with localedef)
#   deps.sh bench   also the benchmarks
#   deps.sh deb     also making and checking the Debian package
#   deps.sh web     also the web pages and their browser tests (Emscripten, Chromium, node)
# As root it runs apt-get; otherwise it prints the one command to run and fails.
set -euo pipefail

build=(build-essential cmake pkg-config libgtest-dev libsdl2-dev zlib1g-dev libpng-dev libexpat1-dev console-data gettext)
test=(xvfb xauth xdotool x11-apps x11-xkb-utils imagemagick tmux python3 mandoc clang locales)
bench=(libbenchmark-dev xvfb xauth xdotool)
deb=(dpkg-dev fakeroot lintian file)
web=(emscripten binaryen node-acorn node-terser nodejs chromium python3 librsvg2-bin)

packages=("${build[@]}")
for group in "${@:-build}"; do
  case $group in
    build) ;;
    test) packages+=("${test[@]}") ;;
    bench) packages+=("${bench[@]}") ;;
    deb) packages+=("${deb[@]}") ;;
    web) packages+=("${web[@]}") ;;
    *) echo "deps.sh: unknown group '$group' (build, test, bench, deb, web)" >&2; exit 2 ;;
  esac
done

installed() { [ "$(dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true)" = installed ]; }
as_root() { [ "$(id -u)" -eq 0 ]; }
updated=no
update() {
  if [ $updated = no ] && as_root; then
    DEBIAN_FRONTEND=noninteractive apt-get update -qq
    updated=yes
  fi
}

# The fuzzers and the sanitizers' leak checker need clang's runtime, whose package name
# carries clang's version: take the one that goes with the clang this release offers.
clang_runtime() {
  local version=""
  if command -v clang >/dev/null; then
    version=$(clang -dumpversion | cut -d. -f1)
  else
    update
    version=$(apt-cache depends clang 2>/dev/null | sed -n 's/.*Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  fi
  [ -n "$version" ] && echo "libclang-rt-$version-dev"
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [[ " ${packages[*]} " == *" clang "* ]]; then
  if runtime=$(clang_runtime); then
    installed "$runtime" || missing+=("$runtime")
  fi
fi
# The browser tests install playwright-core with npm, which some nodejs packages carry in
# themselves: it is looked for as a command.
if [[ " ${packages[*]} " == *" nodejs "* ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
[ ${#missing[@]} -eq 0 ] && exit 0
if as_root; then
  echo "Installing: ${missing[*]}" >&2
  update
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
  # clang came only now: its runtime's name is known only now.
  if [[ " ${missing[*]} " == *" clang "* ]] && runtime=$(clang_runtime) && ! installed "$runtime"; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$runtime" >&2
  fi
else
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
