#!/usr/bin/env bash
# Builds the frame-decoding fixtures into the folder given as the only argument: small images
# in every transfer syntax the program decodes, each made by Debian's DICOM toolkits (used
# here as independent fixture makers and oracles; the program never links or reads them), and
# the toolkits' own decoding of each. Exits 77 when a tool is missing, so callers can skip.
#
#   make_codec_fixtures.sh OUT
#
# For every fixture NAME, OUT receives NAME.dcm (the file the program decodes) and one
# decoding per oracle TOOL (dcmtk, gdcm, opj):
#   NAME.TOOL.raw  the stored values as native little-endian pixel bytes (dcmdump +W of the
#                  file the toolkit decompressed), with
#   NAME.TOOL.txt  "ROWS COLUMNS FRAMES SAMPLES BITS SIGNED PLANAR PHOTOMETRIC" of that file;
# or NAME.TOOL.F.pgm (or .ppm), frame F as a PGM/PPM of stored values (packed 12-bit data, which only
# dcm2pnm unpacks, and a JP2 stream decoded by opj_decompress). Palette colour fixtures also get
# NAME.dcmtk.colour.ppm, their first frame's colours as 16-bit table entries (dcm2pnm).
# The fixture list is the table of tests/pixel/CodecOracleTest.cpp.
set -euo pipefail

out=${1:?usage: make_codec_fixtures.sh OUT}

for tool in python3 gdcmimg gdcmconv dcmconv dcmodify dcmcrle dcmdrle dcmcjpeg dcmdjpeg dcmdump \
    dump2dcm dcm2pnm opj_compress opj_decompress; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make_codec_fixtures.sh: $tool is not installed" >&2
        exit 77
    fi
done

mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "$out/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# --- Pixels. Gradients with a reproducible noise so that every codec has something to do
# and fragments of 1 KiB split the lossless frames several times.
python3 - <<'EOF'
import struct

def noise(seed):
    state = seed
    while True:
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        yield state >> 16

def grey(width, height, frames, maximum, seed, signed=False):
    rand = noise(seed)
    values = []
    for f in range(frames):
        for y in range(height):
            for x in range(width):
                v = (x * 7 + y * 13 + f * 101 + (x * y) // 5) * (maximum + 1) // 1024
                v = (v + next(rand) % 97) % (maximum + 1)
                values.append(v - (maximum + 1) // 2 if signed else v)
    return values

def write(name, values, fmt):
    with open(name, 'wb') as f:
        f.write(b''.join(struct.pack(fmt, v) for v in values))

def packed12(values):
    out = bytearray()
    for i in range(0, len(values), 2):
        a = values[i]
        b = values[i + 1] if i + 1 < len(values) else 0
        out += bytes([a & 255, (a >> 8) | ((b & 15) << 4), b >> 4])
    if len(values) % 2:
        out = out[:-1]
    if len(out) % 2:
        out.append(0)
    return bytes(out)

write('mono8.raw', grey(67, 45, 1, 255, 1), 'B')
write('mono8x3.raw', grey(128, 96, 3, 255, 2), 'B')
write('mono12.raw', grey(67, 45, 2, 4095, 3), '<H')
write('mono16u.raw', grey(128, 96, 2, 65535, 4), '<H')
write('mono16s.raw', grey(67, 45, 3, 65535, 5, signed=True), '<h')
with open('packed12.raw', 'wb') as f:
    f.write(packed12(grey(67, 44, 1, 4095, 6)))
with open('packed12x2.raw', 'wb') as f:
    f.write(packed12(grey(66, 45, 2, 4095, 7)))
write('unpacked12.raw', grey(67, 44, 1, 4095, 6), '<H')
write('unpacked12x2.raw', grey(66, 45, 2, 4095, 7), '<H')

rand = noise(8)
rgb = bytearray()
for f in range(2):
    for y in range(45):
        for x in range(67):
            rgb += bytes([(x * 3 + f * 60) & 255, (y * 5 + next(rand) % 16) & 255, ((x + y) * 2) & 255])
open('rgb.raw', 'wb').write(bytes(rgb))

# Palettes: 256 entries from value 0 for 8-bit indices; 4000 entries from value 50 for 16-bit.
write('palette8.raw', grey(67, 45, 1, 255, 9), 'B')
write('palette16.raw', grey(67, 45, 1, 4095, 10), '<H')
for name, entries in (('lut8', 256), ('lut16', 4000)):
    for colour, scale in (('red', 1), ('green', 3), ('blue', 7)):
        write(f'{name}_{colour}.raw', [(k * scale * 65535 // entries) % 65536 for k in range(entries)], '<H')
EOF

# --- Native sources, little endian explicit VR.
sc=1.2.840.10008.5.1.4.1.1.7
native() {  # native NAME WIDTH,HEIGHT[,FRAMES] SOP-CLASS [gdcmimg options]
    local name=$1 size=$2 class=$3
    shift 3
    gdcmimg --size "$size" -C "$class" "$@" -i "$name.raw" -o "$name.dcm"
}
native mono8 67,45 $sc --depth 8
native mono8x3 128,96,3 $sc.2 --depth 8
native mono12 67,45,2 $sc.3 --depth 16 --pf 16,12,11
native mono16u 128,96,2 $sc.3 --depth 16
native mono16s 67,45,3 $sc.3 --depth 16 --sign 1
native rgb 67,45,2 $sc.4 --depth 8 --spp 3
native palette8 67,45 $sc --depth 8
native palette16 67,45 $sc --depth 16 --pf 16,12,11

# Palette tables: 16-bit entries; the 16-bit data maps its first entry to value 50.
palette() {  # palette NAME LUT ENTRIES FIRST
    local name=$1 lut=$2 entries=$3 first=$4
    dcmodify -nb -q -m "(0028,0004)=PALETTE COLOR" \
        -i "(0028,1101)=$entries\\$first\\16" -i "(0028,1102)=$entries\\$first\\16" \
        -i "(0028,1103)=$entries\\$first\\16" \
        -if "(0028,1201)=${lut}_red.raw" -if "(0028,1202)=${lut}_green.raw" \
        -if "(0028,1203)=${lut}_blue.raw" "$name.dcm"
}
palette palette8 lut8 256 0
palette palette16 lut16 4000 50

# Packed 12-bit: the unpacked file's elements with Bits Allocated 12 and the packed bytes. The
# pixel counts are even (rows of 67 pixels start in the middle of a byte): a frame of an odd
# count ends in the middle of a byte, which a frame buffer of whole bytes cannot hold.
packed() {  # packed NAME WIDTH,HEIGHT[,FRAMES] SOP-CLASS
    gdcmimg --size "$2" -C "$3" --depth 16 --pf 16,12,11 -i "un$1.raw" -o "$1.dcm"
    dcmodify -nb -q -m "(0028,0100)=12" -mf "(7fe0,0010)=$1.raw" "$1.dcm"
}
packed packed12 67,44 $sc.3
packed packed12x2 66,45,2 $sc.3

# --- The fixtures.
fixture() { cp "$2" "$out/$1.dcm"; }

fixture native_mono8 mono8.dcm
fixture native_mono16_signed mono16s.dcm
dcmconv -q +tb mono16s.dcm "$out/native_mono16_signed_big.dcm"
fixture native_rgb_planar0 rgb.dcm
gdcmconv --raw --planar-configuration 1 rgb.dcm rgb_planar1.dcm
fixture native_rgb_planar1 rgb_planar1.dcm
dcmconv -q +tb rgb_planar1.dcm "$out/native_rgb_planar1_big.dcm"
fixture native_palette8 palette8.dcm
fixture native_palette16 palette16.dcm
fixture native_packed12 packed12.dcm
fixture native_packed12_frames packed12x2.dcm

dcmcrle -q mono8.dcm "$out/rle_mono8.dcm"
dcmcrle -q mono16s.dcm "$out/rle_mono16_signed.dcm"
dcmcrle -q rgb.dcm "$out/rle_rgb.dcm"
dcmcrle -q palette8.dcm "$out/rle_palette8.dcm"
gdcmconv --rle mono16u.dcm "$out/rle_gdcm_mono16.dcm"
gdcmconv --rle rgb_planar1.dcm "$out/rle_gdcm_rgb.dcm"
gdcmconv --split 1024 "$out/rle_mono8.dcm" "$out/rle_mono8_fragments.dcm"

dcmcjpeg -q +eb mono8.dcm "$out/jpeg_baseline_mono8.dcm"
dcmcjpeg -q +eb rgb.dcm "$out/jpeg_baseline_ybr422.dcm"
dcmcjpeg -q +ee mono12.dcm "$out/jpeg_extended12.dcm"
dcmcjpeg -q +e1 mono8.dcm "$out/jpeg_lossless8.dcm"
dcmcjpeg -q +e1 mono12.dcm "$out/jpeg_lossless12.dcm"
dcmcjpeg -q +e1 mono16u.dcm "$out/jpeg_lossless16.dcm"
dcmcjpeg -q +e1 rgb.dcm "$out/jpeg_lossless_rgb.dcm"
# Frames over several fragments: grouped by the offset table, and without one by the
# end-of-image markers.
dcmcjpeg -q +e1 +fs 1 mono16u.dcm "$out/jpeg_lossless16_fragments.dcm"
dcmcjpeg -q +e1 +fs 1 -ot mono8x3.dcm "$out/jpeg_lossless8_fragments_no_table.dcm"

gdcmconv --j2k mono16u.dcm "$out/j2k_lossless_mono16.dcm"
gdcmconv --j2k mono16s.dcm "$out/j2k_lossless_mono16_signed.dcm"
gdcmconv --j2k rgb.dcm "$out/j2k_lossless_rgb.dcm"
gdcmconv --quiet --j2k --lossy -q 40 mono8.dcm "$out/j2k_lossy_mono8.dcm" >/dev/null
gdcmconv --quiet --j2k --lossy -q 40 rgb.dcm "$out/j2k_lossy_rgb.dcm" >/dev/null

# JP2 files as the fragment: a J2K file's dump with its code stream swapped for the JP2
# wrapping of the same pixels, lossless and lossy.
python3 - <<'EOF'
open('mono8.pgm', 'wb').write(b'P5\n67 45\n255\n' + open('mono8.raw', 'rb').read())
open('rgb.ppm', 'wb').write(b'P6\n67 45\n255\n' + open('rgb.raw', 'rb').read()[:67 * 45 * 3])
EOF
opj_compress -i mono8.pgm -o jp2_mono8.jp2 >/dev/null
opj_compress -i rgb.ppm -r 12 -o jp2_lossy_rgb.jp2 >/dev/null
head -c $((67 * 45 * 3)) rgb.raw >rgb1.raw
gdcmimg --size 67,45 -C $sc --depth 8 --spp 3 -i rgb1.raw -o rgb1.dcm
gdcmconv --j2k mono8.dcm j2k_mono8.dcm
gdcmconv --quiet --j2k --lossy -q 40 rgb1.dcm j2k_rgb1.dcm >/dev/null
jp2_fixture() {  # jp2_fixture NAME J2K-FILE
    local name=$1 j2k=$2
    mkdir -p "dump.$name"
    dcmdump -q +W "dump.$name" "$j2k" >"$name.txt"
    cp "$name.jp2" "dump.$name/$j2k.1.raw"
    if (($(stat -c %s "$name.jp2") % 2)); then printf '\000' >>"dump.$name/$j2k.1.raw"; fi
    dump2dcm -q "$name.txt" "$out/$name.dcm"
}
jp2_fixture jp2_mono8 j2k_mono8.dcm
jp2_fixture jp2_lossy_rgb j2k_rgb1.dcm

# RGB stored as RGB in a lossy stream that says nothing of its colour: the toolkit's RGB
# stream with its Adobe marker removed and its component ids 1, 2, 3, which alone would make a
# decoder take it for YCbCr.
dcmcjpeg -q +eb +cr rgb1.dcm jpeg_rgb_marked.dcm
mkdir -p dump.jpeg_baseline_rgb_unmarked
dcmdump -q +L +W dump.jpeg_baseline_rgb_unmarked jpeg_rgb_marked.dcm >jpeg_baseline_rgb_unmarked.txt
python3 - dump.jpeg_baseline_rgb_unmarked/jpeg_rgb_marked.dcm.1.raw <<'EOF_PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, 'rb').read())
adobe = data.find(b'\xff\xee')
if adobe < 0:
    sys.exit('make_codec_fixtures.sh: no Adobe marker in the RGB stream')
del data[adobe:adobe + 2 + (data[adobe + 2] << 8 | data[adobe + 3])]
frame = data.find(b'\xff\xc0')
scan = data.find(b'\xff\xda')
for k in range(3):
    data[frame + 10 + 3 * k] = k + 1
    data[scan + 5 + 2 * k] = k + 1
open(path, 'wb').write(bytes(data))
EOF_PY
dump2dcm -q jpeg_baseline_rgb_unmarked.txt "$out/jpeg_baseline_rgb_unmarked.dcm"

# --- Oracles.
attribute() {  # attribute FILE TAG DEFAULT: a value as dcmdump prints it, without brackets
    local value
    value=$(dcmdump -q -s +P "$2" "$1" | head -n 1 |
        sed -E 's/^\([0-9a-f,]+\) [A-Z]{2} //; s/ +#.*$//; s/^\[//; s/\]$//')
    echo "${value:-$3}"
}

raw_oracle() {  # raw_oracle NAME TOOL DECODED-FILE
    local name=$1 tool=$2 decoded=$3
    local folder=raw.$name.$tool
    mkdir -p "$folder"
    dcmdump -q +W "$folder" "$decoded" >/dev/null
    local pixels=("$folder"/*.raw)
    if ((${#pixels[@]} != 1)); then
        echo "make_codec_fixtures.sh: $tool left ${#pixels[@]} pixel files for $name" >&2
        exit 1
    fi
    cp "${pixels[0]}" "$out/$name.$tool.raw"
    echo "$(attribute "$decoded" 0028,0010 0) $(attribute "$decoded" 0028,0011 0)" \
        "$(attribute "$decoded" 0028,0008 1) $(attribute "$decoded" 0028,0002 1)" \
        "$(attribute "$decoded" 0028,0100 0) $(attribute "$decoded" 0028,0103 0)" \
        "$(attribute "$decoded" 0028,0006 0) $(attribute "$decoded" 0028,0004 MONOCHROME2)" \
        >"$out/$name.$tool.txt"
}

dcmtk_oracle() {  # by the transfer syntax: dcmdrle, dcmdjpeg or a plain conversion
    local name=$1 file=$out/$1.dcm
    case $(attribute "$file" 0002,0010 "") in
    =RLELossless) dcmdrle -q "$file" "dcmtk.$name.dcm" ;;
    =JPEG*) dcmdjpeg -q "$file" "dcmtk.$name.dcm" ;;
    *) dcmconv -q +te "$file" "dcmtk.$name.dcm" ;;
    esac
    raw_oracle "$name" dcmtk "dcmtk.$name.dcm"
}

gdcm_oracle() {
    # gdcm reports the 12-bit streams it retries with another build; the exit status counts.
    gdcmconv --raw "$out/$1.dcm" "gdcm.$1.dcm" 2>/dev/null
    raw_oracle "$1" gdcm "gdcm.$1.dcm"
}

pgm_oracle() {  # pgm_oracle NAME BITS FRAMES: dcm2pnm's stored values, one file per frame
    local frame
    for ((frame = 0; frame < $3; frame++)); do
        dcm2pnm -q -M -W +F $((frame + 1)) +opn "$2" "$out/$1.dcm" "$out/$1.dcmtk.$frame.pgm"
    done
}

both=(native_mono8 native_mono16_signed native_mono16_signed_big native_rgb_planar0
    native_rgb_planar1 native_rgb_planar1_big native_palette8 rle_mono8 rle_mono16_signed rle_rgb
    rle_mono8_fragments rle_palette8 rle_gdcm_mono16 rle_gdcm_rgb jpeg_baseline_mono8 jpeg_extended12 jpeg_lossless8
    jpeg_lossless12 jpeg_lossless16 jpeg_lossless_rgb jpeg_lossless16_fragments
    jpeg_lossless8_fragments_no_table jpeg_baseline_rgb_unmarked)
for name in "${both[@]}"; do
    dcmtk_oracle "$name"
    gdcm_oracle "$name"
done
# dcmtk only: the toolkit that keeps a YCbCr JPEG's R, G, B as the library made them (the other
# hands YCbCr samples over with a conversion of its own), and a palette whose first entry maps
# a value other than 0 (which the other refuses).
dcmtk_oracle jpeg_baseline_ybr422
dcmtk_oracle native_palette16
for name in j2k_lossless_mono16 j2k_lossless_mono16_signed j2k_lossless_rgb j2k_lossy_mono8 \
    j2k_lossy_rgb jp2_mono8 jp2_lossy_rgb; do
    gdcm_oracle "$name"
done
opj_decompress -i jp2_mono8.jp2 -o "$out/jp2_mono8.opj.0.pgm" >/dev/null
opj_decompress -i jp2_lossy_rgb.jp2 -o "$out/jp2_lossy_rgb.opj.0.ppm" >/dev/null
pgm_oracle native_packed12 12 1
pgm_oracle native_packed12_frames 12 2
for name in native_palette8 native_palette16 rle_palette8; do
    dcm2pnm -q -M -W +opn 16 "$out/$name.dcm" "$out/$name.dcmtk.colour.ppm"
done
