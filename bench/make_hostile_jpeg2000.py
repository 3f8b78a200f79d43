#!/usr/bin/env python3
"""Writes small hostile JPEG 2000 inputs, for checking from outside that they are refused quickly
with little memory (for instance under `ulimit -v 1048576` with /usr/bin/time):

    make_hostile_jpeg2000.py OUT [COPIES]

OUT/tiles.j2k        a bare code stream of 82 bytes declaring a 2150 x 2150 image in tiles of
                     10 x 10 (46,225 tiles), which its bytes cannot hold;
OUT/tiles.dcm        the same stream as the one fragment of a JPEG 2000 lossless data set whose
                     Rows and Columns agree with it;
OUT/series/N.dcm     COPIES (default 16) such files of one series, for a folder load.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_ct_series as ct  # noqa: E402

JPEG2000_LOSSLESS = "1.2.840.10008.1.2.4.90"
SIDE = 2150
TILE = 10


def code_stream(side, tile):
    """SOC, SIZ of one 8-bit component, COD, QCD, one tile-part with an empty packet, EOC."""
    siz = struct.pack(">HH8IH3B", 41, 0, side, side, 0, 0, tile, tile, 0, 0, 1, 7, 1, 1)
    cod = struct.pack(">H", 12) + bytes([0, 0, 0, 1, 0, 0, 4, 4, 0, 1])
    qcd = struct.pack(">H", 4) + bytes([0x40, 0x40])
    sot = struct.pack(">HHIBB", 10, 0, 15, 0, 1)
    return (b"\xff\x4f\xff\x51" + siz + b"\xff\x52" + cod + b"\xff\x5c" + qcd + b"\xff\x90" + sot
            + b"\xff\x93\x00\xff\xd9")


def meta_group(instance_uid):
    body = b"".join([
        ct.element(0x0002, 0x0001, "OB", b"\0\1"),
        ct.element(0x0002, 0x0002, "UI", ct.CT_IMAGE_STORAGE),
        ct.element(0x0002, 0x0003, "UI", instance_uid),
        ct.element(0x0002, 0x0010, "UI", JPEG2000_LOSSLESS),
        ct.element(0x0002, 0x0012, "UI", ct.ROOT + ".0"),
    ])
    return b"\0" * 128 + b"DICM" + ct.element(0x0002, 0x0000, "UL", struct.pack("<I", len(body))) + body


def item(value):
    return struct.pack("<HHI", 0xFFFE, 0xE000, len(value)) + value


def data_set(index, stream):
    instance_uid = "%s.9.%d" % (ct.ROOT, index + 1)
    if len(stream) % 2:
        stream += b"\0"
    body = b"".join([
        ct.element(0x0008, 0x0016, "UI", ct.CT_IMAGE_STORAGE),
        ct.element(0x0008, 0x0018, "UI", instance_uid),
        ct.element(0x0008, 0x0060, "CS", "CT"),
        ct.element(0x0010, 0x0010, "PN", "HOSTILE^TILES"),
        ct.element(0x0020, 0x000D, "UI", ct.ROOT + ".9"),
        ct.element(0x0020, 0x000E, "UI", ct.ROOT + ".9.0"),
        ct.element(0x0020, 0x0013, "IS", str(index + 1)),
        ct.element(0x0028, 0x0002, "US", ct.us(1)),
        ct.element(0x0028, 0x0004, "CS", "MONOCHROME2"),
        ct.element(0x0028, 0x0010, "US", ct.us(SIDE)),
        ct.element(0x0028, 0x0011, "US", ct.us(SIDE)),
        ct.element(0x0028, 0x0100, "US", ct.us(8)),
        ct.element(0x0028, 0x0101, "US", ct.us(8)),
        ct.element(0x0028, 0x0102, "US", ct.us(7)),
        ct.element(0x0028, 0x0103, "US", ct.us(0)),
    ])
    pixels = (struct.pack("<HH", 0x7FE0, 0x0010) + b"OB\0\0" + struct.pack("<I", 0xFFFFFFFF) + item(b"")
              + item(stream) + struct.pack("<HHI", 0xFFFE, 0xE0DD, 0))
    return meta_group(instance_uid) + body + pixels


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    copies = int(sys.argv[2]) if len(sys.argv) > 2 else 16
    os.makedirs(os.path.join(out, "series"), exist_ok=True)
    stream = code_stream(SIDE, TILE)
    with open(os.path.join(out, "tiles.j2k"), "wb") as f:
        f.write(stream)
    with open(os.path.join(out, "tiles.dcm"), "wb") as f:
        f.write(data_set(0, stream))
    for index in range(copies):
        with open(os.path.join(out, "series", "%02d.dcm" % index), "wb") as f:
            f.write(data_set(index, stream))


if __name__ == "__main__":
    main()
