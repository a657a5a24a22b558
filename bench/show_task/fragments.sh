#!/bin/sh
# Makes the fragments with large pictures, many text styles and a long word
# (bench_show_task_fragments) and shows each through the test window with bench_show_task, as a
# material or as every task's question: the time of the first display (the window's opening), of
# later displays, and the peak resident memory. The fragments are generated, not kept: a few
# hundred kilobytes.
# Usage: [SKIP=N] bench/show_task/fragments.sh [build folder] [runs] [seconds per case]
# The build folder defaults to build-rel; a case that runs longer than the given seconds
# (default 300) is stopped and reported as such.
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build-rel}
runs=${2:-10}
limit=${3:-300}
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/bench_show_task_fragments" "$dir" || exit 1
echo "cpus: $(nproc), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"

# SKIP=N in the environment leaves out the first N cases.
skip=${SKIP:-0}
run_case() {
    name=$1
    shift
    if [ "$skip" -gt 0 ]; then
        skip=$((skip - 1))
        return
    fi
    echo "== $name"
    # The program blocks the termination signals (a thread of its own takes them), so a case
    # past its time is killed.
    timeout -s KILL "$limit" "$build/bench_show_task" --runs "$runs" "$@" >"$dir/out" 2>&1
    status=$?
    grep -v -e '^ratio ' -e 'propagateSizeHints' "$dir/out"
    [ $status -eq 137 ] && echo "not finished after $limit s"
    [ $status -ne 0 ] && [ $status -ne 137 ] && echo "failed with status $status"
}

run_case "ordinary group (no fragment)"
run_case "5700x5700 1-bit PNG as material (binary)" --material "$dir/bitmap.rtf"
run_case "5700x5700 1-bit PNG in hex as every question" --question "$dir/bitmap-hex.rtf"
run_case "four 4000x4000 grey PNGs as material" --material "$dir/grey4.rtf"
run_case "14 copies of the 1-bit PNG as material" --material "$dir/bitmap14.rtf"
run_case "14 different 1-bit PNGs as material" --material "$dir/bitmap14-distinct.rtf"
run_case "\\fs1 x .. \\fs3276 x as material" --material "$dir/sizes.rtf"
run_case "the same with bold toggles as material" --material "$dir/sizes-bold.rtf"
run_case "12-megapixel JPEG photo as material" --material "$dir/photo.rtf"
run_case "one 50,000-letter word as material" --material "$dir/word.rtf"
