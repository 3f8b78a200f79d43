#!/usr/bin/env bash
# Writes small seed pictures for the picture loaders' fuzz target into the folder given as the
# only argument: little-endian 16-bit grey TIFF files (one strip, and strips of two rows), a
# big-endian one and an 8-bit RGB one (both of which the 16-bit loader refuses), and JPEG 2000
# files and code streams (grey 16-bit, and RGB lossy) made by the JPEG 2000 library's own
# encoder. Exits 77 when the encoder is missing, so callers can skip.
#
#   make_picture_seeds.sh OUT
set -euo pipefail
out=${1:?usage: make_picture_seeds.sh OUT}
if ! command -v opj_compress >/dev/null 2>&1; then
    echo "make_picture_seeds.sh: opj_compress is not installed" >&2
    exit 77
fi
mkdir -p "$out"
cd "$out"
python3 - <<'PY'
import struct

def tiff(name, order, width, height, bits, samples, rows_per_strip):
    e = '<' if order == b'II' else '>'
    row = width * samples * bits // 8
    pixels = bytes((x * 37 + y * 11) & 0xFF for y in range(height) for x in range(row))
    strips = [(y, min(rows_per_strip, height - y)) for y in range(0, height, rows_per_strip)]
    count = len(strips)
    entries = []
    data = bytearray()
    head = 8
    # Layout: header, pixel strips, then the offset and count arrays, then the directory.
    strip_offsets = []
    for y, rows in strips:
        strip_offsets.append(head + len(data))
        data += pixels[y * row:(y + rows) * row]
    arrays_at = head + len(data)
    offsets_at = arrays_at
    data += b''.join(struct.pack(e + 'I', o) for o in strip_offsets)
    counts_at = head + len(data)
    data += b''.join(struct.pack(e + 'I', rows * row) for _, rows in strips)
    bits_at = head + len(data)
    data += b''.join(struct.pack(e + 'H', bits) for _ in range(samples))
    if len(data) % 2:
        data += b'\0'
    ifd_at = head + len(data)
    def entry(tag, kind, n, value):
        if kind == 3 and n == 1:
            return struct.pack(e + 'HHIHH', tag, kind, n, value, 0)
        return struct.pack(e + 'HHII', tag, kind, n, value)
    entries = [entry(256, 3, 1, width), entry(257, 3, 1, height),
               entry(258, 3, 1, bits) if samples == 1 else entry(258, 3, samples, bits_at),
               entry(259, 3, 1, 1), entry(262, 3, 1, 1 if samples == 1 else 2),
               entry(273, 4, count, offsets_at) if count > 1 else entry(273, 4, 1, strip_offsets[0]),
               entry(277, 3, 1, samples), entry(278, 3, 1, rows_per_strip),
               entry(279, 4, count, counts_at) if count > 1 else entry(279, 4, 1, strips[0][1] * row)]
    directory = struct.pack(e + 'H', len(entries)) + b''.join(entries) + struct.pack(e + 'I', 0)
    with open(name, 'wb') as f:
        f.write(order + struct.pack(e + 'HI', 42, ifd_at) + bytes(data) + directory)

tiff('grey16_le.tif', b'II', 9, 7, 16, 1, 7)
tiff('grey16_strips.tif', b'II', 9, 7, 16, 1, 2)
tiff('grey16_be.tif', b'MM', 9, 7, 16, 1, 1)
tiff('rgb8.tif', b'II', 5, 4, 8, 3, 4)

width, height = 11, 9
grey = b''.join(struct.pack('>H', (x * 3001 + y * 701) & 0xFFFF) for y in range(height) for x in range(width))
open('grey16.pgm', 'wb').write(b'P5\n%d %d\n65535\n' % (width, height) + grey)
rgb = bytes((x * 23 + y * 5 + c * 80) & 0xFF for y in range(height) for x in range(width) for c in range(3))
open('rgb.ppm', 'wb').write(b'P6\n%d %d\n255\n' % (width, height) + rgb)
PY
opj_compress -i grey16.pgm -n 3 -o grey16.j2k >/dev/null
opj_compress -i grey16.pgm -n 3 -o grey16.jp2 >/dev/null
opj_compress -i rgb.ppm -n 3 -r 10 -o rgb_lossy.jp2 >/dev/null
opj_compress -i rgb.ppm -n 2 -o rgb.j2k >/dev/null
rm -f grey16.pgm rgb.ppm
