#!/usr/bin/env bash
# Runs the benchmarks of a release build (`make bench`) and prints one table: every figure
# beside the floor or rival measured in the same run, and their ratio. The in-process
# figures come from zorvo_bench (Google Benchmark); the window's from bench/window.sh,
# which runs the programs under its own Xvfb. The progress of each goes to standard error,
# the table to standard output.
#
# usage: bench/run.sh [BUILD_DIR] [Google Benchmark flags...]     (default: build-release)
# environment: PASSES (5): passes over the in-process figures, each figure beside its floor
#              in every pass, of which the median is shown; WINDOW=0 skips bench/window.sh.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build-release}
[ $# -gt 0 ] && shift
bench="$build/bench/zorvo_bench"
if [ ! -x "$bench" ]; then
    echo "run.sh: $bench is missing: configure with -DZORVO_BENCH=ON and build (make bench)" >&2
    exit 1
fi

work=$(mktemp -d /tmp/zorvo-bench-run-XXXXXX)
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
rows="$work/rows.tsv"
: >"$rows"

# The window's figures, each program against the bare SDL program that only waits.
if [ "${WINDOW:-1}" != 0 ] && [ -f "$here/window.sh" ]; then
    echo "run.sh: measuring the window (bench/window.sh)..." >&2
    if sh "$here/window.sh" "$build" >"$work/window.txt"; then
        cat "$work/window.txt" >&2
        awk -v OFS='\t' '
            # "NAME first frame T ms (median of N, RENDERER)   idle CPU C% of a core over Ss   peak RSS K KiB"
            $2 == "first" && $3 == "frame" {
                name = $1
                frame[name] = $4
                line = $0
                renderer[name] = line; sub(/^.*median of [0-9]+, /, "", renderer[name]); sub(/\).*$/, "", renderer[name])
                cpu[name] = line; sub(/^.*idle CPU +/, "", cpu[name]); sub(/%.*$/, "", cpu[name])
                secs[name] = line; sub(/^.*of a core over /, "", secs[name]); sub(/s .*$/, "", secs[name])
                rss[name] = line; sub(/^.*peak RSS +/, "", rss[name]); sub(/ KiB.*$/, "", rss[name])
                order[++n] = name
                next
            }
            function ratio(a, b) { return (b + 0 > 0) ? sprintf("%.2f × ", a / b) : "" }
            # Each program against the bare program on the same renderer: the software one
            # (bare-sw) or the default one of SDL (bare-sdl, OpenGL under Xvfb).
            END {
                for (i = 1; i <= n; i++) {
                    p = order[i]
                    if (p ~ /^bare/) continue
                    b = (renderer[p] == "software" && ("bare-sw" in frame)) ? "bare-sw" : "bare-sdl"
                    if (!(b in frame)) continue
                    who = "window " p " (" renderer[p] " renderer)"
                    bare = "bare SDL program (" (b == "bare-sw" ? "software" : "SDL default") " renderer)"
                    goal = (cpu[p] + 0 < 1) ? "< 1% of a core: met" : "< 1% of a core: MISSED"
                    r = ratio(cpu[p], cpu[b])
                    print who ": CPU while waiting for a key, " secs[p] " s", cpu[p] "% of a core", \
                          bare ", waiting for events", cpu[b] "% of a core", \
                          (r != "" ? r "the CPU" : "n/a (the bare program used none)"), goal
                    print who ": time to the first frame", frame[p] " ms", bare, frame[b] " ms", \
                          ratio(frame[p], frame[b]) "the time", ""
                    print who ": peak RSS", sprintf("%.1f MiB", rss[p] / 1024), bare, \
                          sprintf("%.1f MiB", rss[b] / 1024), ratio(rss[p], rss[b]) "the size", ""
                }
            }' "$work/window.txt" >"$rows"
        if [ ! -s "$rows" ]; then
            printf 'window figures (bench/window.sh)\tsee its output below the table\t\t\t\t\n' >"$rows"
        fi
    else
        echo "run.sh: bench/window.sh failed; the table has no window figures" >&2
        printf 'window figures (bench/window.sh)\tn/a (window.sh failed)\t\t\t\t\n' >"$rows"
    fi
fi

echo "run.sh: running zorvo_bench..." >&2
args=(--passes "${PASSES:-5}" --benchmark_counters_tabular=true --extra-rows "$rows" "$@")
# The window's presenting needs a graphical display: a private Xvfb, as window.sh starts.
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    if [ -s "$work/display" ]; then
        export DISPLAY=":$(cat "$work/display")"
        export SDL_VIDEODRIVER=x11
        unset WAYLAND_DISPLAY
    else
        echo "run.sh: Xvfb did not start; the window's presenting is not measured" >&2
    fi
fi
"$bench" "${args[@]}" >"$work/table.md"
if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
fi

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo
echo "Machine: $(nproc) cores, ${cpu:-unknown CPU}; $(awk '/^MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo);" \
     "g++ $(g++ -dumpfullversion 2>/dev/null || echo '?'); $(date -u +%Y-%m-%d)"
echo "Figures: medians of ${PASSES:-5} passes, each figure measured right beside its floor or rival; ratio = figure / floor."
cat "$work/table.md"
if [ -s "$work/window.txt" ]; then
    echo
    echo "bench/window.sh said:"
    sed 's/^/    /' "$work/window.txt"
fi
