#!/bin/sh
# Benchmark of the window, not a test. Under a private X server it measures the programs of
# a build beside a bare SDL program (bench/bare_sdl.cpp) that opens a window of the same
# size, presents one frame and redraws on a key, on the same renderer:
#   - start to first frame, processor time and wall time: the starts of each program are
#     interleaved with the bare program's, and the medians are compared;
#   - the processor time while the game waits on its welcome screen, while its rules
#     screen animates, and while it waits at the board (10 s each);
#   - key press to changed pixels: from the moment the key event reaches the process to
#     the moment the changed frame is shown, and from the moment xdotool is started,
#     against the bare program repainting a box of the Esc menu's size (MENU_BOX, 483 203)
#     the way the game shows it (on the window's surface, or through a texture), and
#     against the bare program repainting its whole window;
#   - the processor time while the phone's countdown ticks once a second;
#   - the peak resident memory (VmHWM).
# Each figure is printed as a table row ("row" and six tab-separated fields: figure,
# value, rival, its value, ratio, goal) for bench/run.sh; the rest is commentary.
#
# usage: bench/window.sh [BUILD_DIR]     (default: build)
# environment: RUNS (21) starts of each program; IDLE_SECONDS (10); KEYS (20) key presses
#              for the latency; XVFB_DISPLAY (say :57) runs Xvfb on that display, else on
#              the first free one; CXX (c++)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=$(cd "${1:-$root/build}" && pwd)
idle=${IDLE_SECONDS:-10}
runs=${RUNS:-21}
presses=${KEYS:-20}

for tool in Xvfb xdotool pkg-config; do
    command -v "$tool" >/dev/null 2>&1 || { echo "window.sh: $tool is needed" >&2; exit 1; }
done

work=$(mktemp -d /tmp/zorvo-bench-XXXXXX)
xvfb_pid=
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The bare program, built here with the compiler flags of a release build.
"${CXX:-c++}" -O2 -std=c++20 -o "$work/bare-sdl" "$here/bare_sdl.cpp" $(pkg-config --cflags --libs sdl2)

# Xvfb writes its display number to fd 3 once it listens: on the display asked for, else
# on the first free one. A display already taken makes it exit without writing.
Xvfb ${XVFB_DISPLAY:+":${XVFB_DISPLAY#:}"} -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.05; done
[ -s "$work/display" ] || { echo "window.sh: Xvfb did not start${XVFB_DISPLAY:+ on $XVFB_DISPLAY}" >&2; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY SDL_RENDER_DRIVER SDL_FRAMEBUFFER_ACCELERATION
sleep 0.3

# Bases for the game: the bundled samples.
mkdir -p "$work/run"
for b in "$build"/data/base*.qzb "$root"/data/base*.qzb; do
    [ -f "$b" ] && cp -n "$b" "$work/run/"
done

now() { date +%s.%N; }
# Processor time in nanoseconds, summed over the threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
frames_in() { grep -c ': frame ' "$1" 2>/dev/null || true; }
# Waits until FILE holds more than N frame lines; prints the last frame's time and CPU.
frame_after() {
    for _ in $(seq 800); do
        if [ "$(frames_in "$1")" -gt "$2" ]; then
            sed -n 's/.*: frame [0-9]* at \([0-9.]*\) .*process CPU \([0-9.]*\) ms.*/\1 \2/p' "$1" | tail -n 1
            return 0
        fi
        sleep 0.005
    done
    return 1
}

hwm() { awk '/^VmHWM/ { printf "%.1f\n", $2 / 1024 }' "/proc/$pid/status"; }

# launch NAME [VAR=VALUE...] COMMAND...: starts a program in the background; its trace goes
# to $work/NAME.err.
launch() {
    name=$1
    shift
    : >"$work/$name.err"
    (cd "$work/run" && exec env ZORVO_TRACE_FRAMES=1 "$@" 2>"$work/$name.err") &
    pid=$!
}
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
}

# One start: the wall time from before the start to the first frame, the processor time
# the process had used by then and its peak resident size (MiB), appended to
# $work/NAME.starts.
one_start() {
    name=$1
    shift
    start=$(now)
    launch "$name" "$@"
    if ! got=$(frame_after "$work/$name.err" 0); then
        echo "window.sh: $name showed no frame:" >&2
        cat "$work/$name.err" >&2
        stop
        return 1
    fi
    rss=$(hwm)
    stop
    echo "$start $got $rss" | awk '{ printf "%.2f %.2f %s\n", ($2 - $1) * 1000, $3, $4 }' >>"$work/$name.starts"
}

window_size() { sed -n 's/.*renderer, window \([0-9]*\)x\([0-9]*\).*/\1 \2/p' "$work/$1.err" | head -n 1; }
renderer_of() { sed -n 's/.* video, \(.*\) renderer.*/\1/p' "$work/$1.err" | head -n 1; }

# The programs' window size, for the bare program's.
one_start zorvo "$build/zorvo"
size=$(window_size zorvo)
[ -n "$size" ] || { echo "window.sh: zorvo did not say its window size" >&2; exit 1; }
rm -f "$work"/*.starts
echo "Xvfb 1920x1080 on $DISPLAY; windows $(echo "$size" | tr ' ' x); $(nproc) cores; SDL $(pkg-config --modversion sdl2); $runs starts each, interleaved"

menu_box=${MENU_BOX:-483 203}

# Interleaved starts: each program right beside its bare rival, round after round.
i=0
while [ "$i" -lt "$runs" ]; do
    i=$((i + 1))
    one_start zorvo "$build/zorvo"
    one_start bare-sw SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "$work/bare-sdl" $size
    one_start basedit "$build/basedit"
    one_start zorvo-sw SDL_RENDER_DRIVER=software "$build/zorvo"
    one_start zorvo-gl SDL_RENDER_DRIVER=opengl "$build/zorvo"
    one_start bare-gl SDL_RENDER_DRIVER=opengl "$work/bare-sdl" $size --texture
done

row() { printf 'row\t%s\t%s\t%s\t%s\t%s\t%s\n' "$@"; }
# ratio A B WHAT [GOAL]: A / B to two places, or three where two would round it onto the goal.
ratio() {
    awk -v a="$1" -v b="$2" -v what="$3" -v g="${4:-}" 'BEGIN {
        if (b <= 0) { print "n/a"; exit }
        r = a / b; s = sprintf("%.2f", r)
        if (g != "" && s == sprintf("%.2f", g) && r != g) s = sprintf("%.3f", r)
        printf "%s × %s\n", s, what }'
}
# goal A B GOAL: whether A / B is at most GOAL, on the unrounded ratio.
goal() { awk -v a="$1" -v b="$2" -v g="$3" 'BEGIN { if (b <= 0) print "≤ " g; else printf "≤ %s: %s\n", g, (a / b <= g) ? "met" : "MISSED" }'; }
start_rows() {  # PROGRAM BARE LABEL
    wall=$(cut -d' ' -f1 "$work/$1.starts" | median)
    cpu=$(cut -d' ' -f2 "$work/$1.starts" | median)
    bwall=$(cut -d' ' -f1 "$work/$2.starts" | median)
    bcpu=$(cut -d' ' -f2 "$work/$2.starts" | median)
    r=$(ratio "$cpu" "$bcpu" "the time" 1.15)
    row "window $3: start to first frame, CPU (median of $runs)" "$cpu ms" "bare SDL program, same window and renderer" "$bcpu ms" "$r" "$(goal "$cpu" "$bcpu" 1.15)"
    r=$(ratio "$wall" "$bwall" "the time" 1.10)
    row "window $3: start to first frame, wall (median of $runs)" "$wall ms" "bare SDL program, same window and renderer" "$bwall ms" "$r" "$(goal "$wall" "$bwall" 1.10)"
    rss=$(cut -d' ' -f3 "$work/$1.starts" | median)
    brss=$(cut -d' ' -f3 "$work/$2.starts" | median)
    r=$(ratio "$rss" "$brss" "the size" 1.3)
    row "window $3: peak RSS at the first frame" "$rss MiB" "bare SDL program, same window and renderer" "$brss MiB" "$r" "$(goal "$rss" "$brss" 1.3)"
}
start_rows zorvo bare-sw "zorvo ($(renderer_of zorvo))"
start_rows basedit bare-sw "basedit ($(renderer_of basedit))"
start_rows zorvo-sw bare-sw "zorvo with SDL_RENDER_DRIVER=software ($(renderer_of zorvo-sw))"
start_rows zorvo-gl bare-gl "zorvo ($(renderer_of zorvo-gl))"

# Processor time while the program is left alone for $idle seconds, in % of a core.
idle_cpu() {
    sleep 1
    before=$(cpu_ns "$pid")
    sleep "$idle"
    after=$(cpu_ns "$pid")
    echo "$before $after $idle" | awk '{ printf "%.3f\n", ($2 - $1) / 1e9 / $3 * 100 }'
}
# Presses KEY... in turn ($presses presses in all) and prints the medians of the
# in-process and the end-to-end latency, in ms.
latency() {
    name=$1
    shift
    : >"$work/latency"
    n=0
    while [ "$n" -lt "$presses" ]; do
        for key in "$@"; do
            n=$((n + 1))
            seen=$(frames_in "$work/$name.err")
            t0=$(now)
            xdotool key "$key"
            got=$(frame_after "$work/$name.err" "$seen") || { echo "window.sh: no frame after $key" >&2; return 1; }
            shown=${got% *}
            arrived=$(sed -n 's/.*: key at \([0-9.]*\).*/\1/p' "$work/$name.err" | tail -n 1)
            echo "$t0 ${arrived:-$t0} $shown" | awk '{ printf "%.3f %.3f\n", ($3 - $2) * 1000, ($3 - $1) * 1000 }' >>"$work/latency"
            sleep 0.25
        done
    done
    echo "$(cut -d' ' -f1 "$work/latency" | median) $(cut -d' ' -f2 "$work/latency" | median)"
}
focus() {
    wid=$(xdotool search --sync --pid "$pid" 2>/dev/null | head -n 1)
    xdotool windowfocus --sync "$wid" 2>/dev/null || true
}

session() {  # NAME BARE-NAME GAME-ENV BARE-ENV BARE-WAY: the game, then its bare rivals
    name=$1
    bare=$2
    launch "$name" $3 "$build/zorvo"
    frame_after "$work/$name.err" 0 >/dev/null
    focus
    welcome=$(idle_cpu)
    xdotool key Return
    rules=$(idle_cpu)
    xdotool key Return
    board=$(idle_cpu)
    game_latency=$(latency "$name" Escape Return)
    xdotool key w
    sleep 1
    phone=$(idle_cpu)
    game_hwm=$(hwm)
    renderer=$(renderer_of "$name")
    stop

    launch "$bare" $4 "$work/bare-sdl" $size
    frame_after "$work/$bare.err" 0 >/dev/null
    focus
    bare_idle=$(idle_cpu)
    bare_latency=$(latency "$bare" space)
    bare_hwm=$(hwm)
    stop

    launch "$bare-box" $4 "$work/bare-sdl" $size $5 --box $menu_box
    frame_after "$work/$bare-box.err" 0 >/dev/null
    focus
    box_latency=$(latency "$bare-box" space)
    # The memory's floor is this bare program, which holds a picture as the game does.
    bare_hwm=$(hwm)
    stop

    who="window zorvo ($renderer)"
    rival="bare SDL program, waiting for events"
    cpu_goal() { awk -v c="$1" 'BEGIN { printf "≤ 1%% of a core: %s\n", (c <= 1) ? "met" : "MISSED" }'; }
    row "$who: CPU on the welcome screen, waiting for a key, ${idle} s" "$welcome% of a core" "$rival" "$bare_idle% of a core" "" "$(cpu_goal "$welcome")"
    row "$who: CPU while the rules screen animates, ${idle} s" "$rules% of a core" "" "" "" "$(cpu_goal "$rules")"
    row "$who: CPU at the board, waiting for a key, ${idle} s" "$board% of a core" "$rival" "$bare_idle% of a core" "" "$(cpu_goal "$board")"
    row "$who: CPU during the phone's countdown (a tick a second), ${idle} s" "$phone% of a core" "" "" "" "$(cpu_goal "$phone")"
    boxed="bare SDL program repainting a box of $(echo "$menu_box" | tr ' ' x) on a key ($5)"
    r=$(ratio "${game_latency% *}" "${box_latency% *}" "the time" 1.2)
    row "$who: key event to changed pixels shown (Esc menu on and off, median of $presses)" "${game_latency% *} ms" "$boxed" "${box_latency% *} ms" "$r" "$(goal "${game_latency% *}" "${box_latency% *}" 1.2)"
    r=$(ratio "${game_latency#* }" "${box_latency#* }" "the time")
    row "$who: xdotool key to changed pixels shown (the same presses)" "${game_latency#* } ms" "the same for that bare program" "${box_latency#* } ms" "$r" ""
    r=$(ratio "${game_latency% *}" "${bare_latency% *}" "the time")
    row "$who: key event to changed pixels shown, against the whole window" "${game_latency% *} ms" "bare SDL program redrawing its whole window on a key" "${bare_latency% *} ms" "$r" ""
    r=$(ratio "$game_hwm" "$bare_hwm" "the size" 1.3)
    row "$who: peak RSS" "$game_hwm MiB" "bare SDL program, same window and renderer" "$bare_hwm MiB" "$r" "$(goal "$game_hwm" "$bare_hwm" 1.3)"
}
session zorvo-session bare-sw-session "" "SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0" --surface
session zorvo-gl-session bare-gl-session SDL_RENDER_DRIVER=opengl SDL_RENDER_DRIVER=opengl --texture
