#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds the Release tree, makes a sample CT series with its
# DICOMDIR once (in build/sample, or in $ORVEK_SAMPLE_DIR) and starts the viewer there with -a,
# which opens every series of the folder's DICOMDIR. Extra arguments go to the viewer.
set -euo pipefail
# Paths the user gives (ORVEK_SAMPLE_DIR, ORVEK_SCREENSHOT, file arguments) are taken from the
# folder the command was started in, before the script changes folder.
started=$PWD
from_start() { if [[ $1 == /* ]]; then printf '%s' "$1"; else printf '%s' "$started/$1"; fi; }
if [[ -n ${ORVEK_SAMPLE_DIR:-} ]]; then ORVEK_SAMPLE_DIR=$(from_start "$ORVEK_SAMPLE_DIR"); fi
if [[ -n ${ORVEK_SCREENSHOT:-} ]]; then export ORVEK_SCREENSHOT=$(from_start "$ORVEK_SCREENSHOT"); fi
arguments=()
for argument in "$@"; do
    if [[ $argument == -* ]]; then arguments+=("$argument"); else arguments+=("$(from_start "$argument")"); fi
done
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release

viewer=$root/build/release/src/orvek-dicom
probe=$root/build/release/tests/probe/dicom-probe
sample=${ORVEK_SAMPLE_DIR:-$root/build/sample}
if [[ ! -f $sample/DICOMDIR ]]; then
    echo "Making a sample CT series in $sample ..."
    rm -rf "$sample.new"
    mkdir -p "$sample.new/CT"
    python3 bench/make_ct_series.py --sample "$sample.new/CT" 60
    # DICOMDIR file IDs hold neither dots nor lower case: IM0001.dcm becomes IM0001.
    for file in "$sample.new"/CT/*.dcm; do mv "$file" "${file%.dcm}"; done
    "$probe" mkdir "$sample.new"
    rm -rf "$sample"
    mv "$sample.new" "$sample"
fi

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && ${QT_QPA_PLATFORM:-} != offscreen* ]]; then
    echo "run.sh: no display to show the viewer on (set DISPLAY, or run: xvfb-run bash scripts/run.sh)" >&2
    exit 2
fi
cd "$sample"
exec "$viewer" -a "${arguments[@]}"
