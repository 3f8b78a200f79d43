#!/usr/bin/env python3
"""Writes the 100-frame fixtures of the whole-process comparison (compare_toolkits.sh):

    make_multiframe.py OUT [FRAMES]

OUT/native.dcm            FRAMES slices of the synthetic CT phantom of make_ct_series.py in one
                          explicit VR little endian multi-frame file, written byte by byte;
OUT/jpeg_lossless.dcm     made from it by dcmcjpeg (JPEG lossless, first-order prediction);
OUT/jpeg2000_lossless.dcm made from it by gdcmconv --j2k (JPEG 2000 lossless).

The toolkits are fixture makers only. Files already present are kept.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_ct_series as ct  # noqa: E402


def native_file(frames):
    instance_uid = "%s.4.1" % ct.ROOT
    header = ct.header(frames // 2, frames, instance_uid)
    # The slice header with Number of Frames (0028,0008) put in its place, before Rows.
    rows_element = ct.element(0x0028, 0x0010, "US", ct.us(ct.SIZE))
    at = header.index(rows_element)
    header = header[:at] + ct.element(0x0028, 0x0008, "IS", str(frames)) + header[at:]
    pixels = b"".join(ct.slice_pixels(index, frames) for index in range(frames))
    return ct.meta_group(instance_uid) + header + ct.element(0x7FE0, 0x0010, "OW", pixels)


def make(path, command):
    if os.path.exists(path):
        return
    subprocess.run(command + [path + ".part"], check=True)
    os.replace(path + ".part", path)


def main():
    out, frames = ct.arguments(__doc__, 100)
    native = os.path.join(out, "native.dcm")
    if not os.path.exists(native):
        with open(native + ".part", "wb") as f:
            f.write(native_file(frames))
        os.replace(native + ".part", native)
    make(os.path.join(out, "jpeg_lossless.dcm"), ["dcmcjpeg", "--encode-lossless-sv1", native])
    make(os.path.join(out, "jpeg2000_lossless.dcm"), ["gdcmconv", "--j2k", native])


if __name__ == "__main__":
    main()
