#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, then builds and runs every test twice: in the Release
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --timeout 900

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEK_SANITIZE=ON -DORVEK_BUILD_BENCH=OFF
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize -j "$jobs" --timeout 1800

# The fuzz targets with libFuzzer, the reader's seeded with the reader fixtures and the frame
# decoders' with the codec fixtures: short fixed runs that must end without a finding. Needs
# clang; skipped with a message when it is absent.
if command -v clang++ >/dev/null 2>&1; then
    cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build build/fuzz -j "$jobs" --target fuzz_reader fuzz_decode fuzz_picture fuzz_round_trip
    fuzz_work=$(mktemp -d)
    mkdir -p "$fuzz_work/reader" "$fuzz_work/decode"
    bash tests/data/make_fixtures.sh "$fuzz_work/reader-seeds"
    build/fuzz/fuzz_reader -runs=20000 -seed=1 -rss_limit_mb=4096 "$fuzz_work/reader" "$fuzz_work/reader-seeds"
    bash tests/data/make_codec_fixtures.sh "$fuzz_work/decode-seeds"
    find "$fuzz_work/decode-seeds" -type f ! -name '*.dcm' -delete
    build/fuzz/fuzz_decode -runs=3000 -seed=1 -rss_limit_mb=4096 -timeout=60 "$fuzz_work/decode" "$fuzz_work/decode-seeds"
    rm -rf "$fuzz_work"
else
    echo "clang++ is not installed: the fuzz runs are skipped"
fi
