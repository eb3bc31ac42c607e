#!/bin/sh
# Benchmark of the window, not a test: under a private X server it measures, for the
# programs of a build and for a bare SDL program that only waits for events,
#   - the time from start to the first presented frame (median of several starts),
#   - the processor time used while the program waits for a key for 10 seconds,
#   - the peak resident memory (VmHWM).
# With zorvo-replay in the build it also times a replayed start-up of the game.
#
# usage: bench/window.sh [BUILD_DIR]     (default: build)
# environment: IDLE_SECONDS (10), RUNS (5), CXX (c++)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd)
idle=${IDLE_SECONDS:-10}
runs=${RUNS:-5}

for tool in Xvfb pkg-config; do
    command -v "$tool" >/dev/null 2>&1 || { echo "window.sh: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zorvo-bench-XXXXXX)
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The bare program, built here with the same compiler flags the project uses.
"${CXX:-c++}" -O2 -std=c++20 -o "$work/bare-sdl" "$here/bare_sdl.cpp" $(pkg-config --cflags --libs sdl2)

# A private server on the first free display number.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window.sh: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY

# Bases for the programs: the bundled samples if the build has made them, else none
# (then the programs wait at their error screens, which is waiting all the same).
mkdir -p "$work/run"
for b in "$build"/data/base*.qzb "$build"/base*.qzb "$root"/data/base*.qzb; do
    [ -f "$b" ] && cp -n "$b" "$work/run/"
done

ticks=$(getconf CLK_TCK)
now() { date +%s.%N; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }   # utime + stime, all threads
# Processor time in nanoseconds, summed over the threads: finer than the ticks above.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
first_frame_at() {  # waits for the program's first "frame 1 at T" line
    for _ in $(seq 200); do
        t=$(sed -n 's/.*: frame 1 at \([0-9.]*\).*/\1/p' "$1" | head -n 1)
        [ -n "$t" ] && { echo "$t"; return 0; }
        sleep 0.025
    done
    return 1
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

measure() {  # NAME COMMAND...
    name=$1
    shift
    : >"$work/starts"
    i=0
    while [ "$i" -lt "$runs" ]; do
        i=$((i + 1))
        start=$(now)
        (cd "$work/run" && ZORVO_TRACE_FRAMES=1 exec "$@" 2>"$work/err") &
        pid=$!
        if ! frame=$(first_frame_at "$work/err"); then
            echo "window.sh: $name showed no frame:" >&2
            cat "$work/err" >&2
            kill "$pid" 2>/dev/null || true
            return 1
        fi
        echo "$frame $start" | awk '{ printf "%.1f\n", ($1 - $2) * 1000 }' >>"$work/starts"
        if [ "$i" -lt "$runs" ]; then
            kill "$pid"
            wait "$pid" 2>/dev/null || true
        fi
    done
    # The last start stays up: it settles, then waits for a key for $idle seconds.
    sleep 1
    before=$(cpu_ticks "$pid")
    before_ns=$(cpu_ns "$pid")
    sleep "$idle"
    after=$(cpu_ticks "$pid")
    after_ns=$(cpu_ns "$pid")
    hwm=$(awk '/^VmHWM/ { print $2 }' "/proc/$pid/status")
    renderer=$(sed -n 's/.*video, \(.*\) renderer.*/\1/p' "$work/err" | head -n 1)
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    printf '%-10s first frame %6s ms (median of %d, %s)   idle CPU %s%% of a core over %ss (%s ms; %s ticks)   peak RSS %6s KiB\n' \
        "$name" "$(median <"$work/starts")" "$runs" "${renderer:-default renderer}" \
        "$(echo "$before_ns $after_ns $idle" | awk '{ printf "%.4f", ($2 - $1) / 1e9 / $3 * 100 }')" \
        "$idle" "$(echo "$before_ns $after_ns" | awk '{ printf "%.2f", ($2 - $1) / 1e6 }')" \
        "$((after - before))" "$hwm"
}

echo "Xvfb 1920x1080 on $DISPLAY; $(nproc) cores; SDL $(pkg-config --modversion sdl2)"
measure bare-sdl "$work/bare-sdl"
SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 measure bare-sw "$work/bare-sdl"
for program in zorvo basedit; do
    [ -x "$build/$program" ] || { echo "$program: not built, skipped"; continue; }
    measure "$program" "$build/$program"
    SDL_RENDER_DRIVER=opengl measure "$program-gl" "$build/$program"
done

if [ -x "$build/zorvo-replay" ]; then
    printf 'screen\n' >"$work/startup.script"
    start=$(now)
    i=0
    while [ "$i" -lt 20 ]; do
        i=$((i + 1))
        (cd "$work/run" && "$build/zorvo-replay" "$work/startup.script" >/dev/null 2>&1) || true
    done
    echo "$start $(now)" | awk '{ printf "replayed start-up: %.1f ms a run (20 runs)\n", ($2 - $1) * 1000 / 20 }'
fi
