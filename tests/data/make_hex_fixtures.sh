#!/usr/bin/env bash
# Builds the fixtures of the hexadecimal viewer tests into the folder given as the only
# argument, with Debian's DICOM toolkit as an independent maker (the program never links or
# reads it). Exits 77 when a tool is missing, so callers can skip.
#
#   make_hex_fixtures.sh OUT
#
# OUT receives: implicit.dcm (implicit VR little endian), undefined.dcm (explicit VR little
# endian, sequences and items of undefined length), big.dcm (explicit VR big endian),
# frames3.dcm (three native 8 x 8 frames of 16 bits) and rle2.dcm (RLE, an offset table and one
# fragment for each of two frames).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make_hex_fixtures.sh OUT}

for tool in dump2dcm dcmconv dcmcrle; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make_hex_fixtures.sh: $tool is not installed" >&2
        exit 77
    fi
done

mkdir -p "$out"
work=$(mktemp -d "$out/work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The CT slice of the reader fixtures with FRAMES frames of pixels.
slice() {
    local frames=$1 output=$2 values=$(($1 * 64))
    {
        sed -e 's/@u/\xfc/g' "$here/fixtures/ct_image.txt"
        ((frames > 1)) && echo "(0028,0008) IS [$frames]"
        printf '(7fe0,0010) OW '
        for i in $(seq 0 $((values - 1))); do
            printf '%04x' $((i * 37 % 4096))
            ((i < values - 1)) && printf '\\'
        done
        echo
    } >"$work/slice.txt"
    dump2dcm +te "$work/slice.txt" "$output"
}

slice 1 "$work/explicit.dcm"
dcmconv +ti "$work/explicit.dcm" "$out/implicit.dcm"
dcmconv -e "$work/explicit.dcm" "$out/undefined.dcm"
dcmconv +tb "$work/explicit.dcm" "$out/big.dcm"
slice 3 "$out/frames3.dcm"
slice 2 "$work/frames2.dcm"
dcmcrle "$work/frames2.dcm" "$out/rle2.dcm"
