#!/usr/bin/env bash
# Builds the reader fixtures into the folder given as the only argument: real DICOM files made
# by Debian's DICOM toolkits (used here as independent fixture makers; the program never links
# or reads them) and a few byte streams that those tools refuse to write (odd lengths, UN of
# undefined length). Exits 77 when a tool is missing, so callers can skip.
#
#   make_fixtures.sh OUT
#
# OUT receives *.dcm files and a DICOMDIR in OUT/dicomdir/. The file list is in the table of
# tests/dicom/OracleComparisonTest.cpp; the dump goldens under tests/data/dump/ belong to the
# dump_vr*.dcm files.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make_fixtures.sh OUT}
sources=$here/fixtures

for tool in dump2dcm dcmconv dcmcrle dcmcjpeg dcmj2pnm img2dcm dcmmkdir gdcmconv gdcmimg; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "make_fixtures.sh: $tool is not installed" >&2
        exit 77
    fi
done

mkdir -p "$out"
work=$(mktemp -d "$out/work.XXXXXX")
trap 'rm -rf "$work"' EXIT

# --- Bytes. Explicit VR little endian and implicit VR little endian elements, written with
# printf so that values may hold any byte.
le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }

# explicit_text FILE GROUP ELEMENT VR TEXT [exact]: the text padded to even length (UI with NUL,
# others with a space) unless "exact" is given, which keeps an odd length as it is.
explicit_text() {
    local file=$1 group=$2 element=$3 vr=$4 text=$5 exact=${6:-}
    local length=${#text} pad=''
    if ((length % 2)) && [[ -z $exact ]]; then
        length=$((length + 1))
        if [[ $vr == UI ]]; then pad='\x00'; else pad=' '; fi
    fi
    printf "$(le16 "$group")$(le16 "$element")%s$(le16 $length)" "$vr" >>"$file"
    printf '%s' "$text" >>"$file"
    printf "$pad" >>"$file"
}

# explicit_bytes FILE GROUP ELEMENT VR ESCAPED-BYTES COUNT: a value given as printf escapes.
explicit_bytes() {
    local file=$1 group=$2 element=$3 vr=$4 bytes=$5 count=$6
    case $vr in
    OB | OW | SQ | UN | UT) printf "$(le16 "$group")$(le16 "$element")%s\\x00\\x00$(le32 "$count")" "$vr" >>"$file" ;;
    *) printf "$(le16 "$group")$(le16 "$element")%s$(le16 "$count")" "$vr" >>"$file" ;;
    esac
    printf "$bytes" >>"$file"
}

implicit_text() {
    local file=$1 group=$2 element=$3 text=$4
    printf "$(le16 "$group")$(le16 "$element")$(le32 ${#text})" >>"$file"
    printf '%s' "$text" >>"$file"
}

tag_only() { printf "$(le16 "$2")$(le16 "$3")$(le32 "$4")" >>"$1"; }

# part10 OUTPUT TRANSFER-SYNTAX DATASET: preamble, "DICM" and a meta group of our own in front of
# a bare data set (so the committed dump goldens carry no tool's identity).
part10() {
    local output=$1 syntax=$2 dataset=$3
    local body=$work/meta.body
    : >"$body"
    explicit_bytes "$body" 0x0002 0x0001 OB '\x00\x01' 2
    explicit_text "$body" 0x0002 0x0002 UI 1.2.840.10008.5.1.4.1.1.7
    explicit_text "$body" 0x0002 0x0003 UI 1.2.3.4.9
    explicit_text "$body" 0x0002 0x0010 UI "$syntax"
    explicit_text "$body" 0x0002 0x0012 UI 1.2.3.4.5.6.7
    explicit_text "$body" 0x0002 0x0013 SH ORVEK_FIXTURES
    {
        head -c 128 /dev/zero
        printf 'DICM'
        printf "$(le16 2)$(le16 0)UL$(le16 4)$(le32 "$(stat -c %s "$body")")"
        cat "$body" "$dataset"
    } >"$output"
}

# Text sources with their non-ASCII bytes filled in.
prepare() { sed -e 's/@u/\xfc/g' -e 's/@U/\xc3\xbc/g' "$sources/$1" >"$work/$1"; }

# --- The CT slice in every encoding the tools write.
prepare ct_image.txt
{
    printf '(7fe0,0010) OW '
    for i in $(seq 0 63); do
        printf '%04x' $((i * 37 % 4096))
        ((i < 63)) && printf '\\'
    done
    echo
} >>"$work/ct_image.txt"

ct=$out/ct_explicit.dcm
dump2dcm +te "$work/ct_image.txt" "$ct"
dcmconv -e "$ct" "$out/ct_explicit_undefined.dcm"
dcmconv +ti "$ct" "$out/ct_implicit.dcm"
dcmconv +tb "$ct" "$out/ct_big.dcm"
dcmconv +g "$ct" "$out/ct_group_lengths.dcm"
dcmconv +td "$ct" "$out/ct_deflate.dcm"
dcmconv -F +ti "$ct" "$out/ct_bare_implicit.dcm"
dcmconv -F +te "$ct" "$out/ct_bare_explicit.dcm"
dcmconv -F +tb "$ct" "$out/ct_bare_big.dcm"
tail -c +133 "$ct" >"$out/ct_no_preamble.dcm"
dcmcrle "$ct" "$out/ct_rle.dcm"
dcmcjpeg "$ct" "$out/ct_jpeg_lossless.dcm"
gdcmconv --j2k "$ct" "$out/ct_gdcm_j2k.dcm"
gdcmconv --split 40 "$out/ct_rle.dcm" "$out/ct_rle_fragments.dcm"
gdcmconv --implicit "$ct" "$out/ct_gdcm_implicit.dcm"

# An 8-bit secondary capture from a JPEG picture, and a file made from raw pixels.
dcmj2pnm +oj +Wm "$ct" "$work/ct.jpg"
img2dcm -q "$work/ct.jpg" "$out/sc_jpeg_baseline.dcm"
for i in $(seq 0 63); do printf "$(le16 $((i * 97 % 65536)))"; done >"$work/pixels.raw"
gdcmimg --size 8,8 --depth 16 -i "$work/pixels.raw" -o "$out/gdcm_raw.dcm"

# --- A DICOMDIR over two images.
mkdir -p "$out/dicomdir/IMAGES"
cp "$ct" "$out/dicomdir/IMAGES/IM1"
sed -e 's/1\.2\.3\.4\.1\.1\.1\]/1.2.3.4.1.1.9]/' "$work/ct_image.txt" >"$work/ct_image2.txt"
dump2dcm +te "$work/ct_image2.txt" "$out/dicomdir/IMAGES/IM2"
(cd "$out/dicomdir" && rm -f DICOMDIR && dcmmkdir -q +r +F ORVEKFIXTURE IMAGES)

# --- UN of undefined length (its items in implicit VR) between plain elements.
un=$work/un.dataset
: >"$un"
explicit_text "$un" 0x0008 0x0005 CS "ISO_IR 100"
explicit_text "$un" 0x0008 0x0016 UI 1.2.840.10008.5.1.4.1.1.7
explicit_text "$un" 0x0008 0x0018 UI 1.2.3.4.9
explicit_text "$un" 0x0008 0x0060 CS OT
explicit_text "$un" 0x0009 0x0010 LO "ORVEK TEST"
printf "$(le16 0x0009)$(le16 0x1002)UN\\x00\\x00$(le32 0xFFFFFFFF)" >>"$un"
tag_only "$un" 0xFFFE 0xE000 0xFFFFFFFF
implicit_text "$un" 0x0008 0x0104 "Inner text"
implicit_text "$un" 0x0010 0x0020 "ID7 "
tag_only "$un" 0xFFFE 0xE00D 0
tag_only "$un" 0xFFFE 0xE000 0xFFFFFFFF
implicit_text "$un" 0x0010 0x0020 "ID8 "
tag_only "$un" 0xFFFE 0xE00D 0
tag_only "$un" 0xFFFE 0xE0DD 0
explicit_text "$un" 0x0010 0x0010 PN "Doe^John"
explicit_text "$un" 0x0010 0x0020 LO "ID001"
part10 "$out/un_undefined.dcm" 1.2.840.10008.1.2.1 "$un"

# --- Values the reader stores differently on purpose: odd lengths padded, DA forced to 8 or
# 10 bytes, UI characters sanitised.
odd=$work/odd.dataset
: >"$odd"
explicit_text "$odd" 0x0008 0x0005 CS "ISO_IR 100"
explicit_text "$odd" 0x0008 0x0016 UI 1.2.840.10008.5.1.4.1.1.7
explicit_text "$odd" 0x0008 0x0018 UI 1.2.3.4.9 exact
explicit_text "$odd" 0x0008 0x0020 DA 202401 exact
explicit_text "$odd" 0x0008 0x0021 DA 20240115103 exact
explicit_text "$odd" 0x0008 0x0030 TM 10203 exact
explicit_text "$odd" 0x0008 0x0060 CS OT
explicit_bytes "$odd" 0x0009 0x0010 LO 'ORVEK TEST' 10
explicit_bytes "$odd" 0x0009 0x1001 OB '\x01\x02\x03' 3
explicit_text "$odd" 0x0010 0x0010 PN "Doe^Jon" exact
explicit_text "$odd" 0x0010 0x0020 LO "ID1" exact
explicit_text "$odd" 0x0020 0x000D UI 1.2.3.x exact
part10 "$out/odd_lengths.dcm" 1.2.840.10008.1.2.1 "$odd"

# --- The dump goldens' file in three encodings, sequences and items of undefined length.
prepare dump_vr.txt
dump2dcm -F +te -e "$work/dump_vr.txt" "$work/dump_vr.explicit"
dcmconv -F +ti -e "$work/dump_vr.explicit" "$work/dump_vr.implicit"
dcmconv -F +tb -e "$work/dump_vr.explicit" "$work/dump_vr.big"
part10 "$out/dump_vr.dcm" 1.2.840.10008.1.2.1 "$work/dump_vr.explicit"
part10 "$out/dump_vr_implicit.dcm" 1.2.840.10008.1.2 "$work/dump_vr.implicit"
part10 "$out/dump_vr_big.dcm" 1.2.840.10008.1.2.2 "$work/dump_vr.big"
