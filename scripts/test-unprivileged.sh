#!/usr/bin/env bash
# Runs the cases that only an unprivileged user can show (an unreadable base, a read-only
# base, a folder that cannot be written): root reads and writes anything, so the normal
# run skips them when it runs as root. Here, as root, they run as `nobody` on a copy of
# the test programs; a case that is skipped or fails fails this script.
set -euo pipefail
build=${1:-build}
filter='*unreadable*:*read_only*:*not_writable*'
tests=(tests/bases_test tests/game_test tests/editor_test)

run_as=()
if [ "$(id -u)" -eq 0 ]; then
  user=nobody
  group=$(id -gn nobody)
  run_as=(setpriv --reuid="$user" --regid="$group" --clear-groups --)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
for t in "${tests[@]}"; do
  cp "$build/$t" "$work/"
done

# The cases make their folders under TMPDIR, which the user must own.
mkdir "$work/tmp"
[ ${#run_as[@]} -eq 0 ] || chown "$user:$group" "$work/tmp"

failed=0
for t in "${tests[@]##*/}"; do
  log="$work/$t.log"
  if ! (cd "$work" && HOME="$work/tmp" TMPDIR="$work/tmp" "${run_as[@]}" "./$t" --gtest_filter="$filter" >"$log" 2>&1); then
    cat "$log"
    failed=1
    continue
  fi
  if grep -q '\[  SKIPPED \]' "$log" || ! grep -q '\[  PASSED  \] [1-9]' "$log"; then
    echo "$t: the unprivileged cases were skipped or none ran" >&2
    cat "$log"
    failed=1
  fi
  grep '\[  PASSED  \]' "$log" | sed "s/^/$t: /"
done
exit $failed
