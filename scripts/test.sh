#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, then builds and runs every test twice: in the Release
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer; then the
# reformatted-series tests under ThreadSanitizer and short fuzz runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

# Runs a phase and prints its wall time and its CPU time (user and system, of every process it
# waited for), so that where the time goes can be read off each run.
phase() {
    local name=$1
    shift
    local TIMEFORMAT="phase $name: %0R s wall, %0U s user + %0S s system"
    time "$@"
}

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The builds start clean, so the common headers are precompiled (ORVEK_PRECOMPILED_HEADERS). The
# instrumented builds carry line tables only (-g1): their reports still name file and line, and
# full debug information cost a fifth to two fifths of each file's compile time. The sanitizer
# and ThreadSanitizer builds are optimised at -O1, the sanitizers' usual level: -O2 cost up to
# two thirds more compile time for code whose speed they do not measure. The fuzz build keeps
# -O2: its runs are a fixed number of inputs, and -O1 made them slower than it saved.
precompiled=(-DORVEK_PRECOMPILED_HEADERS=ON)
line_tables=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
             -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG")
fuzz_line_tables=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
                  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG")

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release "${precompiled[@]}"
phase release-build cmake --build build/release -j "$jobs"
phase release-tests ctest --test-dir build/release -j "$jobs" --timeout 900

cmake -S . -B build/sanitize -G Ninja "${line_tables[@]}" -DORVEK_SANITIZE=ON -DORVEK_BUILD_BENCH=OFF \
      "${precompiled[@]}"
phase sanitize-build cmake --build build/sanitize -j "$jobs"
phase sanitize-tests ctest --test-dir build/sanitize -j "$jobs" --timeout 1800

# The reformatted-series tests under ThreadSanitizer: the parallel slice build, also over frames
# decoded on demand, and the loads from files read ahead must run without a data race (the
# sanitizer's exit code fails the run).
# Only the core files that the test reaches are compiled (found in the Release build's objects).
cmake -S tests/series/tsan -B build/tsan -G Ninja "${line_tables[@]}" "${precompiled[@]}" \
      -DORVEK_REACH_FROM="$PWD/build/release"
phase tsan-build cmake --build build/tsan -j "$jobs"
QT_QPA_PLATFORM=offscreen TSAN_OPTIONS="halt_on_error=1" phase tsan-run build/tsan/test_series_tsan

# The seven fuzz targets with libFuzzer: short fixed runs (a fixed seed, so a run can be
# repeated) that must end without a finding, each within 1 GB (an input that makes the loader
# allocate gigabytes is a finding). The reader is seeded with the reader fixtures, the frame
# decoders with the codec fixtures, the picture loaders with small TIFF and JPEG 2000 files,
# the writer's round trip and the series folder with both kinds of DICOM fixture, the DICOMDIR
# reader with the DICOMDIR fixtures and the settings readers with their own seeds. Needs clang:
# without it the runs are skipped with a message, and with CI=true that is a failure.
ci=${CI:-}
if ! command -v clang++ >/dev/null 2>&1; then
    if [[ ${ci,,} == true || $ci == 1 ]]; then
        echo "clang++ is not installed: the fuzz runs cannot be built (scripts/setup.sh installs clang); with CI=true this is a failure" >&2
        exit 1
    fi
    echo "clang++ is not installed: the fuzz runs are skipped (install clang to run them)"
    exit 0
fi
# Only the core files that the targets reach are compiled, as for the ThreadSanitizer build.
cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      "${fuzz_line_tables[@]}" "${precompiled[@]}" -DORVEK_REACH_FROM="$PWD/build/release"
phase fuzz-build cmake --build build/fuzz -j "$jobs"
fuzz_work=$(mktemp -d)
trap 'rm -rf "$fuzz_work"' EXIT
mkdir -p "$fuzz_work/reader" "$fuzz_work/decode" "$fuzz_work/picture" "$fuzz_work/round-trip" \
    "$fuzz_work/dicomdir" "$fuzz_work/series-folder" "$fuzz_work/settings" "$fuzz_work/dicomdir-seeds"
# The DICOM seeds are the fixtures that the Release tests made (made here when they could not).
seed_folder() {
    local script=$1 folder=$2
    local made=build/release/tests/made-fixtures/${script%.sh}
    if [[ $(head -n 1 "$made.status" 2>/dev/null) == 0 ]]; then
        cp -r "$made/." "$folder"
    else
        bash "tests/data/$script" "$folder"
    fi
}
seed_folder make_fixtures.sh "$fuzz_work/reader-seeds"
seed_folder make_codec_fixtures.sh "$fuzz_work/decode-seeds"
find "$fuzz_work/decode-seeds" -type f ! -name '*.dcm' -delete
bash tests/fuzz/make_picture_seeds.sh "$fuzz_work/picture-seeds"
seed_folder make_dicomdir_fixtures.sh "$fuzz_work/dicomdir-fixtures"
find "$fuzz_work/dicomdir-fixtures" -name DICOMDIR | while read -r dir; do
    cp "$dir" "$fuzz_work/dicomdir-seeds/$(basename "$(dirname "$dir")")"
done
bash tests/fuzz/make_settings_seeds.sh "$fuzz_work/settings-seeds"
# Each run is held to one core: libFuzzer tries one input at a time, and the decoders' worker
# threads only spun beside it (fuzz_decode: 140 s of CPU over 19 s on all cores, 8 s on one).
fuzz() {
    local target=$1
    shift
    echo "fuzzing $target"
    phase "$target" taskset -c 0 "build/fuzz/$target" -seed=1 -rss_limit_mb=1024 -timeout=60 "$@"
}
fuzz fuzz_reader -runs=20000 "$fuzz_work/reader" "$fuzz_work/reader-seeds"
fuzz fuzz_decode -runs=3000 "$fuzz_work/decode" "$fuzz_work/decode-seeds"
fuzz fuzz_picture -runs=20000 "$fuzz_work/picture" "$fuzz_work/picture-seeds"
fuzz fuzz_round_trip -runs=10000 "$fuzz_work/round-trip" "$fuzz_work/reader-seeds" "$fuzz_work/decode-seeds"
fuzz fuzz_dicomdir -runs=1500 "$fuzz_work/dicomdir" "$fuzz_work/dicomdir-seeds"
fuzz fuzz_series_folder -runs=2000 "$fuzz_work/series-folder" "$fuzz_work/reader-seeds" "$fuzz_work/decode-seeds"
fuzz fuzz_settings -runs=5000 "$fuzz_work/settings" "$fuzz_work/settings-seeds"
echo "every fuzz run ended without a finding"
echo "total: $SECONDS s wall; CPU time (user, system) of this script, then of every process it ran:"
times
