#!/usr/bin/env bash
# Remakes the committed comparison fixtures left.dcm and right.dcm of this folder from their
# dumps with Debian's DICOM toolkit (an independent maker; the program never links or reads it).
# The .dcm files are committed so that the golden report beside them stays byte for byte.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for side in left right; do
    sed -e '/^#/d' -e 's/@u/\xfc/g' "$here/$side.txt" >"$here/$side.tmp"
    dump2dcm +te "$here/$side.tmp" "$here/$side.dcm"
    rm -f "$here/$side.tmp"
done
