#!/usr/bin/env bash
# Writes seeds for the settings-side readers' fuzz target into the folder given as the only
# argument: a level-window presets file of three presets (one under the old misspelt name), one
# whose count passes its records, and a settings INI file of integers, strings, a colour above
# 0x7FFFFFFF, quoted and escaped values and a key with a slash.
#
#   make_settings_seeds.sh OUT
set -euo pipefail
out=${1:?usage: make_settings_seeds.sh OUT}
mkdir -p "$out"
python3 - "$out" <<'PY'
import os
import struct
import sys

out = sys.argv[1]

def presets(records, count=None):
    body = b"KANDRELIXCUSTWIN" + struct.pack("<ii", 2, len(records) if count is None else count)
    for name, level, window in records:
        body += name.encode("latin-1").ljust(256, b"\0") + struct.pack("<ii", level, window)
    return body

three = [("CT - Abdomen", 40, 400), ("CT - Lang", -500, 1500), ("Br\xfccke", 750, 3500)]
with open(os.path.join(out, "custwin.dat"), "wb") as f:
    f.write(presets(three))
with open(os.path.join(out, "custwin-short.dat"), "wb") as f:
    f.write(presets(three[:1], count=1000))
with open(os.path.join(out, "settings.conf"), "wb") as f:
    f.write(b"[Options]\nCrossCursor=1\nTextColour=4294901760\nFace=\"Verdana, 8\"\n"
            b"[Recent%20Files]\nFile1=/data/ct/IM1\nFile2=\"a\\\\b\\tc\"\n"
            b"[General]\nSection%2FKey=-7\nlist=a, b, c\n")
PY
