#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for DURATION seconds (default 60).
#   fuzz/run.sh [DURATION]
# The build and the corpora live in build-fuzz/ (or $ZORVO_FUZZ_BUILD). An input that makes a
# target fail is copied to tests/bases/regressions/, where the normal tests keep running it.
# Exits non-zero when a target found a failure.
set -euo pipefail

duration=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZORVO_FUZZ_BUILD:-$root/build-fuzz}
regressions=$root/tests/bases/regressions
targets=(fuzz_reader fuzz_scan fuzz_append fuzz_replace)

if ! command -v clang++ >/dev/null; then
    echo "fuzz/run.sh needs clang++ (apt-get install clang)" >&2
    exit 2
fi
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DZORVO_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; exit 2; }
# The sample bases are seeds too: the fuzz build makes them from data/questions as any build does.
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" sample_bases

# Seeds: a few chosen cases, the stored regressions and the sample bases. Each folder must be
# there: a seed folder that moved would leave the fuzzer without its seeds, unnoticed.
seed_folders=("$root/fuzz/seeds" "$regressions" "$build/data")
for folder in "${seed_folders[@]}"; do
    if [[ ! -d $folder ]]; then
        echo "fuzz/run.sh: the seed folder $folder is missing" >&2
        exit 2
    fi
done
for sample in "$build"/data/base{1,2,3}.qzb; do
    if [[ ! -f $sample ]]; then
        echo "fuzz/run.sh: the sample base $sample was not made" >&2
        exit 2
    fi
done

status=0
for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    artifacts=$build/artifacts/$target
    mkdir -p "$corpus" "$artifacts"
    for folder in "${seed_folders[@]}"; do
        for seed in "$folder"/*; do
            [[ -f $seed && $seed != *.md ]] || continue
            cp "$seed" "$corpus/seed-$(basename "$(dirname "$seed")")-$(basename "$seed")"
        done
    done
    echo "== $target: ${duration}s"
    if ! "$build/fuzz/$target" -max_total_time="$duration" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" >"$build/$target.log" 2>&1; then
        status=1
        echo "   FAILED: see $build/$target.log"
    fi
    grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$build/$target.log" | sed 's/^/   /' || true
    for crash in "$artifacts"/*; do
        [[ -f $crash ]] || continue
        name=$target-$(basename "$crash")
        cp "$crash" "$regressions/$name"
        echo "   kept $crash as tests/bases/regressions/$name"
    done
done
exit $status
