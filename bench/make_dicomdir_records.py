#!/usr/bin/env python3
"""Writes a folder for the DICOMDIR memory benchmark: one 136 x 136 16-bit CT image IM1 (about
39 KB) and a DICOMDIR of one patient, study and series with RECORDS IMAGE records that all name
IM1 (each with its own SOP Instance UID), offsets 0 so the records nest by their order;
explicit VR little endian, written byte by byte; nothing here reads DICOM.

    make_dicomdir_records.py OUT [RECORDS]
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_ct_series as ct  # noqa: E402

SIZE = 136
DIRECTORY_STORAGE = "1.2.840.10008.1.3.10"


def directory_meta():
    body = b"".join([
        ct.element(0x0002, 0x0001, "OB", b"\0\1"),
        ct.element(0x0002, 0x0002, "UI", DIRECTORY_STORAGE),
        ct.element(0x0002, 0x0003, "UI", ct.ROOT + ".9"),
        ct.element(0x0002, 0x0010, "UI", ct.EXPLICIT_LITTLE),
        ct.element(0x0002, 0x0012, "UI", ct.ROOT + ".0"),
    ])
    return b"\0" * 128 + b"DICM" + ct.element(0x0002, 0x0000, "UL", struct.pack("<I", len(body))) + body


def record(kind, elements):
    """One item of the record sequence, of defined length, its elements in tag order."""
    body = b"".join([
        ct.element(0x0004, 0x1400, "UL", struct.pack("<I", 0)),
        ct.element(0x0004, 0x1410, "US", ct.us(0xFFFF)),
        ct.element(0x0004, 0x1420, "UL", struct.pack("<I", 0)),
        ct.element(0x0004, 0x1430, "CS", kind),
    ] + elements)
    return struct.pack("<HHI", 0xFFFE, 0xE000, len(body)) + body


def main():
    out, count = ct.arguments(__doc__, 200000)
    uid = ct.ROOT + ".3.1"
    image = ct.meta_group(uid) + ct.header(0, 1, uid).replace(
        ct.element(0x0028, 0x0010, "US", ct.us(ct.SIZE)), ct.element(0x0028, 0x0010, "US", ct.us(SIZE))).replace(
        ct.element(0x0028, 0x0011, "US", ct.us(ct.SIZE)), ct.element(0x0028, 0x0011, "US", ct.us(SIZE)))
    image += ct.element(0x7FE0, 0x0010, "OW", bytes(2 * SIZE * SIZE))
    with open(os.path.join(out, "IM1"), "wb") as f:
        f.write(image)
    items = [
        record("PATIENT", [ct.element(0x0010, 0x0010, "PN", "Phantom^Sphere"), ct.element(0x0010, 0x0020, "LO", "BENCH-0001")]),
        record("STUDY", [ct.element(0x0008, 0x0020, "DA", "20240115"), ct.element(0x0020, 0x000D, "UI", ct.ROOT + ".1"),
                         ct.element(0x0020, 0x0010, "SH", "1")]),
        record("SERIES", [ct.element(0x0008, 0x0060, "CS", "CT"), ct.element(0x0020, 0x000E, "UI", ct.ROOT + ".1.1"),
                          ct.element(0x0020, 0x0011, "IS", "1")]),
    ]
    for index in range(count):
        items.append(record("IMAGE", [
            ct.element(0x0004, 0x1500, "CS", "IM1"),
            ct.element(0x0004, 0x1510, "UI", ct.CT_IMAGE_STORAGE),
            ct.element(0x0004, 0x1511, "UI", "%s.3.%d" % (ct.ROOT, index + 1)),
            ct.element(0x0004, 0x1512, "UI", ct.EXPLICIT_LITTLE),
            ct.element(0x0020, 0x0013, "IS", str(index + 1)),
        ]))
    sequence = b"".join(items)
    data = directory_meta() + b"".join([
        ct.element(0x0004, 0x1130, "CS", "BENCH"),
        ct.element(0x0004, 0x1200, "UL", struct.pack("<I", 0)),
        ct.element(0x0004, 0x1202, "UL", struct.pack("<I", 0)),
        ct.element(0x0004, 0x1212, "US", ct.us(0)),
        ct.element(0x0004, 0x1220, "SQ", sequence),
    ])
    path = os.path.join(out, "DICOMDIR")
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)


if __name__ == "__main__":
    main()
