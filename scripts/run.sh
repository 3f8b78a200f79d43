#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the Release tree and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release
if [[ -x build/release/src/orvek-dicom ]]; then
    exec build/release/src/orvek-dicom "$@"
fi
echo "Built the core library, the tests and the benchmarks; the viewer program is not part of the tree yet."
