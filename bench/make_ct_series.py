#!/usr/bin/env python3
"""Writes a synthetic CT series for the load benchmark: FILES slices of 512 x 512 16-bit
pixels (a textured sphere in textured air) as DICOM Part 10 files, explicit VR little endian,
one file per slice, named IM0001.dcm and on.

    make_ct_series.py OUT [FILES]

The files are written byte by byte from a fixed layout (preamble, meta group, a CT image
header of about forty elements, native pixel data); nothing here reads DICOM.
"""
import math
import os
import struct
import sys
from array import array

SIZE = 512
CT_IMAGE_STORAGE = "1.2.840.10008.5.1.4.1.1.2"
EXPLICIT_LITTLE = "1.2.840.10008.1.2.1"
ROOT = "1.2.3.4.77"
LONG_VRS = {"OB", "OW", "SQ", "UN", "UT"}


def element(group, elem, vr, value):
    """One explicit VR little endian element; text values are padded to even length."""
    if isinstance(value, str):
        data = value.encode("ascii")
        if len(data) % 2:
            data += b"\0" if vr == "UI" else b" "
    else:
        data = value
    tag = struct.pack("<HH", group, elem) + vr.encode("ascii")
    if vr in LONG_VRS:
        return tag + b"\0\0" + struct.pack("<I", len(data)) + data
    return tag + struct.pack("<H", len(data)) + data


def us(value):
    return struct.pack("<H", value)


def meta_group(instance_uid):
    body = b"".join([
        element(0x0002, 0x0001, "OB", b"\0\1"),
        element(0x0002, 0x0002, "UI", CT_IMAGE_STORAGE),
        element(0x0002, 0x0003, "UI", instance_uid),
        element(0x0002, 0x0010, "UI", EXPLICIT_LITTLE),
        element(0x0002, 0x0012, "UI", ROOT + ".0"),
        element(0x0002, 0x0013, "SH", "ORVEK_BENCH"),
    ])
    return b"\0" * 128 + b"DICM" + element(0x0002, 0x0000, "UL", struct.pack("<I", len(body))) + body


def header(index, count, instance_uid, description="Sphere 512"):
    z = -0.5 * count + index
    return b"".join([
        element(0x0008, 0x0005, "CS", "ISO_IR 100"),
        element(0x0008, 0x0008, "CS", "ORIGINAL\\PRIMARY\\AXIAL"),
        element(0x0008, 0x0016, "UI", CT_IMAGE_STORAGE),
        element(0x0008, 0x0018, "UI", instance_uid),
        element(0x0008, 0x0020, "DA", "20240115"),
        element(0x0008, 0x0021, "DA", "20240115"),
        element(0x0008, 0x0022, "DA", "20240115"),
        element(0x0008, 0x0030, "TM", "101530"),
        element(0x0008, 0x0031, "TM", "101530"),
        element(0x0008, 0x0032, "TM", "101531"),
        element(0x0008, 0x0050, "SH", "BENCH1"),
        element(0x0008, 0x0060, "CS", "CT"),
        element(0x0008, 0x0070, "LO", "Orvek Bench"),
        element(0x0008, 0x1030, "LO", "Synthetic phantom"),
        element(0x0008, 0x103E, "LO", description),
        element(0x0010, 0x0010, "PN", "Phantom^Sphere"),
        element(0x0010, 0x0020, "LO", "BENCH-0001"),
        element(0x0010, 0x0030, "DA", "19700101"),
        element(0x0010, 0x0040, "CS", "O"),
        element(0x0018, 0x0050, "DS", "1"),
        element(0x0018, 0x0060, "DS", "120"),
        element(0x0018, 0x0088, "DS", "1"),
        element(0x0020, 0x000D, "UI", ROOT + ".1"),
        element(0x0020, 0x000E, "UI", ROOT + ".1.1"),
        element(0x0020, 0x0010, "SH", "1"),
        element(0x0020, 0x0011, "IS", "1"),
        element(0x0020, 0x0013, "IS", str(index + 1)),
        element(0x0020, 0x0032, "DS", "-128\\-128\\%g" % z),
        element(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0"),
        element(0x0020, 0x0052, "UI", ROOT + ".2"),
        element(0x0020, 0x1041, "DS", "%g" % z),
        element(0x0028, 0x0002, "US", us(1)),
        element(0x0028, 0x0004, "CS", "MONOCHROME2"),
        element(0x0028, 0x0010, "US", us(SIZE)),
        element(0x0028, 0x0011, "US", us(SIZE)),
        element(0x0028, 0x0030, "DS", "0.5\\0.5"),
        element(0x0028, 0x0100, "US", us(16)),
        element(0x0028, 0x0101, "US", us(12)),
        element(0x0028, 0x0102, "US", us(11)),
        element(0x0028, 0x0103, "US", us(0)),
        element(0x0028, 0x1050, "DS", "40"),
        element(0x0028, 0x1051, "DS", "400"),
        element(0x0028, 0x1052, "DS", "-1024"),
        element(0x0028, 0x1053, "DS", "1"),
    ])


def row(values):
    data = array("H", values)
    if sys.byteorder != "little":
        data.byteswap()
    return data.tobytes()


# Air and tissue rows with a texture; the tissue texture shifts from slice to slice.
AIR = row([24 + (x * 7) % 50 for x in range(SIZE)])
TISSUE = [row([1000 + ((x + shift) * 13) % 200 for x in range(SIZE)]) for shift in range(16)]


def slice_pixels(index, count):
    radius = 0.4 * SIZE
    centre = SIZE / 2
    dz = (index - count / 2) * (SIZE / count)
    disc = radius * radius - dz * dz
    tissue = TISSUE[index % 16]
    rows = []
    for y in range(SIZE):
        inside = disc - (y - centre) ** 2
        if inside <= 0:
            rows.append(AIR)
            continue
        half = math.sqrt(inside)
        x0 = max(0, int(centre - half))
        x1 = min(SIZE, int(centre + half))
        rows.append(AIR[: 2 * x0] + tissue[2 * x0 : 2 * x1] + AIR[2 * x1 :])
    return b"".join(rows)


# Stored values of the sample phantom (rescale intercept -1024, slope 1).
def stored(hounsfield):
    return hounsfield + 1024


def sample_pixels(index, count):
    """A chest-like phantom: ellipses filled row by row, later shapes drawn over earlier ones;
    each shape is (centre x, centre y, semi-axis x, semi-axis y, stored value), in pixels."""
    t = (index + 0.5) / count                 # 0 .. 1 from the first slice to the last
    taper = math.sqrt(1 - 0.35 * (2 * t - 1) ** 2)
    c = SIZE / 2
    lesion = 0.05 * SIZE * math.sqrt(max(0.0, 1 - ((t - 0.5) / 0.2) ** 2))
    shapes = [
        (c, c, 0.44 * SIZE * taper, 0.33 * SIZE * taper, stored(40)),             # body
        (c - 0.19 * SIZE, c - 0.04 * SIZE, 0.13 * SIZE * taper, 0.2 * SIZE * taper, stored(-820)),
        (c + 0.19 * SIZE, c - 0.04 * SIZE, 0.13 * SIZE * taper, 0.2 * SIZE * taper, stored(-820)),
        (c, c + 0.2 * SIZE, 0.055 * SIZE, 0.05 * SIZE, stored(700)),                 # vertebra
        (c, c + 0.2 * SIZE, 0.03 * SIZE, 0.027 * SIZE, stored(250)),                 # marrow
        (c - 0.02 * SIZE, c - 0.12 * SIZE, 0.06 * SIZE, 0.055 * SIZE, stored(60)),   # heart
        (c + 0.2 * SIZE, c - 0.08 * SIZE, lesion, lesion, stored(120)),              # lesion
    ]
    rows = []
    for y in range(SIZE):
        values = [stored(-1000)] * SIZE
        for cx, cy, ax, ay, value in shapes:
            if ax <= 0 or ay <= 0 or abs(y - cy) >= ay:
                continue
            half = ax * math.sqrt(1 - ((y - cy) / ay) ** 2)
            x0, x1 = max(0, int(cx - half)), min(SIZE, int(cx + half))
            values[x0:x1] = [value] * (x1 - x0)
        rows.append(row(values))
    return b"".join(rows)


def arguments(usage, default_count):
    """OUT [COUNT] of a fixture script's command line; OUT is made when missing."""
    if len(sys.argv) not in (2, 3):
        sys.exit(usage)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    return out, int(sys.argv[2]) if len(sys.argv) == 3 else default_count


def main():
    sample = len(sys.argv) > 1 and sys.argv[1] == "--sample"
    if sample:
        del sys.argv[1]
    out, count = arguments(__doc__, 300)
    pixels_of = sample_pixels if sample else slice_pixels
    for index in range(count):
        instance_uid = "%s.3.%d" % (ROOT, index + 1)
        pixels = pixels_of(index, count)
        data = meta_group(instance_uid) + header(index, count, instance_uid, "Chest phantom" if sample else "Sphere 512") + element(0x7FE0, 0x0010, "OW", pixels)
        path = os.path.join(out, "IM%04d.dcm" % (index + 1))
        with open(path + ".part", "wb") as f:
            f.write(data)
        os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
