#!/usr/bin/env bash
# Whole-process comparison of a 100-frame file decoded whole: orvek-load against the toolkits'
# command-line decoders on the same files, as a user would run them (process start to exit).
#
#     bench/compare_toolkits.sh [BUILD_DIR] [FIXTURE_DIR]
#
# The fixtures are made on first use by make_multiframe.py (default folder: the temporary
# folder's orvek-bench-multiframe). Uses hyperfine when it is installed, /usr/bin/time else.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
fixtures=${2:-${TMPDIR:-/tmp}/orvek-bench-multiframe}
load=$build/bench/orvek-load
[ -x "$load" ] || { echo "no $load: build the Release tree first" >&2; exit 1; }
python3 "$here/make_multiframe.py" "$fixtures"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

compare() {  # ours, theirs
    if command -v hyperfine >/dev/null; then
        hyperfine --warmup 2 --runs 10 -N "$1" "$2"
    else
        for command in "$1" "$2"; do
            echo "$command"
            for _ in 1 2 3 4 5; do /usr/bin/time -f "  %e s elapsed, %U s user" $command >/dev/null; done
        done
    fi
}

compare "$load $fixtures/jpeg_lossless.dcm" "dcmdjpeg $fixtures/jpeg_lossless.dcm $scratch/jpeg.dcm"
compare "$load $fixtures/jpeg2000_lossless.dcm" "gdcmconv --raw $fixtures/jpeg2000_lossless.dcm $scratch/j2k.dcm"
