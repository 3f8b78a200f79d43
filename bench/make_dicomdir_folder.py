#!/usr/bin/env python3
"""Writes a folder of FILES small DICOM images for the DICOMDIR benchmark: 4 patients with
5 studies of 10 series each, one folder per patient, study and series (P1/S1/SE01/IM0001 and
on), 64 x 64 16-bit slices without extension, explicit VR little endian with the CT header of
make_ct_series.py; nothing here reads DICOM. With --flat every file lies directly in OUT
(IM0001 and on), as a folder without DICOMDIR holds them.

    make_dicomdir_folder.py [--flat] OUT [FILES]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_ct_series import ROOT, element, header, meta_group, us  # noqa: E402

SIZE = 64
PATIENTS, STUDIES, SERIES = 4, 5, 10


def replace(data, group, elem, vr, value):
    """The element list with one element's value replaced (tags are unique and in order)."""
    tag = element(group, elem, vr, "")[:6]
    start = data.index(tag)
    length = int.from_bytes(data[start + 6:start + 8], "little")
    return data[:start] + element(group, elem, vr, value) + data[start + 8 + length:]


def main():
    args = sys.argv[1:]
    flat = "--flat" in args
    args = [a for a in args if a != "--flat"]
    if len(args) not in (1, 2):
        sys.exit(__doc__)
    out = args[0]
    count = int(args[1]) if len(args) == 2 else 2000
    per_series = max(1, count // (PATIENTS * STUDIES * SERIES))
    pixels = bytes(SIZE * SIZE * 2)
    for index in range(count):
        series_index = min(index // per_series, PATIENTS * STUDIES * SERIES - 1)
        patient, rest = divmod(series_index, STUDIES * SERIES)
        study, series = divmod(rest, SERIES)
        instance_uid = "%s.3.%d" % (ROOT, index + 1)
        data = header(index % per_series, per_series, instance_uid)
        data = replace(data, 0x0010, 0x0010, "PN", "Bench^Patient%d" % patient)
        data = replace(data, 0x0010, 0x0020, "LO", "BENCH-%04d" % patient)
        data = replace(data, 0x0020, 0x000D, "UI", "%s.1.%d.%d" % (ROOT, patient, study))
        data = replace(data, 0x0020, 0x000E, "UI", "%s.1.%d.%d.%d" % (ROOT, patient, study, series))
        data = replace(data, 0x0020, 0x0010, "SH", str(study + 1))
        data = replace(data, 0x0020, 0x0011, "IS", str(series + 1))
        data = replace(data, 0x0028, 0x0010, "US", us(SIZE))
        data = replace(data, 0x0028, 0x0011, "US", us(SIZE))
        folder = out if flat else os.path.join(out, "P%d" % (patient + 1), "S%d" % (study + 1), "SE%02d" % (series + 1))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "IM%04d" % (index + 1))
        with open(path + ".part", "wb") as f:
            f.write(meta_group(instance_uid) + data + element(0x7FE0, 0x0010, "OW", pixels))
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
