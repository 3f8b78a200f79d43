#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop needs of it: the program,
# the desktop entry (accepted by desktop-file-validate), the DICOM MIME type (registered by
# update-mime-database in the temporary tree) and the icon at every size of the theme.
#
#   check_install.sh CMAKE BUILD_DIR PREFIX
set -uo pipefail
cmake=$1 build=$2 prefix=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
need() {
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "check_install.sh: $1 is not installed"
        [[ ${CI:-} == true ]] && exit 1
        exit 77
    fi
}
need desktop-file-validate
need update-mime-database

rm -rf "$prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

[[ -x $prefix/bin/orvek-dicom ]] || fail "bin/orvek-dicom is not installed"

entry=$prefix/share/applications/orvek-dicom.desktop
if [[ -f $entry ]]; then
    for line in "Type=Application" "Name=Orvek DICOM Viewer Vyn" "Exec=orvek-dicom %f" "Icon=orvek-dicom" \
                "MimeType=application/dicom;" "Categories=Graphics;MedicalSoftware;Viewer;"; do
        grep -qxF "$line" "$entry" || fail "the desktop entry lacks the line '$line'"
    done
    # Errors and warnings fail; a hint (MedicalSoftware could go with Science too) does not.
    verdict=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $verdict"
    complaints=$(grep -v ': hint: ' <<<"$verdict")
    [[ -z $complaints ]] || fail "desktop-file-validate says: $complaints"
else
    fail "share/applications/orvek-dicom.desktop is not installed"
fi

# The PNG's width and height from its IHDR chunk (bytes 16 to 23, big endian).
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }'; }
icons=$prefix/share/icons/hicolor
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/orvek-dicom.png
    if [[ ! -f $png ]]; then
        fail "no ${size}x${size} icon"
        continue
    fi
    [[ $(head -c 8 "$png" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] || fail "$png is not a PNG file"
    [[ $(png_size "$png") == "$size $size" ]] || fail "$png is $(png_size "$png"), not $size x $size"
    [[ $(stat -c %s "$png") -lt 65536 ]] || fail "$png is larger than an icon needs"
done
svg=$icons/scalable/apps/orvek-dicom.svg
if [[ -f $svg ]]; then
    python3 -c 'import sys, xml.dom.minidom as m; d = m.parse(sys.argv[1]); sys.exit(d.documentElement.tagName != "svg")' "$svg" \
        || fail "the scalable icon is not an SVG document"
else
    fail "no scalable icon"
fi

package=$prefix/share/mime/packages/orvek-dicom.xml
if [[ -f $package ]]; then
    if update-mime-database "$prefix/share/mime" >/dev/null 2>&1; then
        grep -q '^[0-9]*:application/dicom:\*\.dcm$' "$prefix/share/mime/globs2" || fail "update-mime-database registered no *.dcm glob"
        [[ -f $prefix/share/mime/application/dicom.xml ]] || fail "update-mime-database made no application/dicom type"
        # The magic rule as the database holds it: "DICM" at offset 128.
        grep -aqP '^>128=\x00\x04DICM' "$prefix/share/mime/magic" || fail "update-mime-database holds no DICM magic at offset 128"
    else
        fail "update-mime-database rejects the MIME package"
    fi
else
    fail "share/mime/packages/orvek-dicom.xml is not installed"
fi

if ((failures)); then
    exit 1
fi
echo "installed tree checked: $prefix"
