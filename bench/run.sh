#!/usr/bin/env bash
# Runs the benchmarks of a release build (`make bench`) and prints one table: every figure
# beside the floor or rival measured in the same run, and their ratio. The in-process
# figures come from zorvo_bench (Google Benchmark); the window's from bench/window.sh,
# which runs the programs under its own Xvfb. The progress of each goes to standard error,
# the table to standard output.
#
# usage: bench/run.sh [BUILD_DIR] [Google Benchmark flags...]     (default: build-release)
# environment: PASSES (5): passes over the in-process figures, each figure beside its floor
#              in every pass, of which the median is shown; WINDOW=0 skips bench/window.sh;
#              XVFB_DISPLAY (say :57): the display number for the private X servers, else
#              the first free one (window.sh takes RUNS, IDLE_SECONDS and KEYS too).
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
# The machine may be shared: its load (1-minute average) is shown as the run starts and ends.
load() { cut -d' ' -f1 /proc/loadavg; }
load_start=$(load)
: >"$rows"

# The window's figures, each program against the bare SDL program that only waits.
if [ "${WINDOW:-1}" != 0 ] && [ -f "$here/window.sh" ]; then
    echo "run.sh: measuring the window (bench/window.sh)..." >&2
    if sh "$here/window.sh" "$build" >"$work/window.txt"; then
        cat "$work/window.txt" >&2
        # window.sh prints each figure as "row" and the table's six fields, tab-separated.
        sed -n 's/^row\t//p' "$work/window.txt" >"$rows"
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
if { [ -n "${XVFB_DISPLAY:-}" ] || [ -z "${DISPLAY:-}" ]; } && command -v Xvfb >/dev/null 2>&1; then
    # As in window.sh: the display asked for, else the first free one; fd 3 gets its number.
    Xvfb ${XVFB_DISPLAY:+":${XVFB_DISPLAY#:}"} -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.05; done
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
     "g++ $(g++ -dumpfullversion 2>/dev/null || echo '?'); $(date -u '+%Y-%m-%d %H:%M UTC');" \
     "load average $load_start at the start, $(load) at the end"
echo "Figures: medians of ${PASSES:-5} passes, each figure measured right beside its floor or rival; ratio = figure / floor."
cat "$work/table.md"
if [ -s "$work/window.txt" ]; then
    echo
    echo "bench/window.sh said:"
    sed 's/^/    /' "$work/window.txt"
fi
