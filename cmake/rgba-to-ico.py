#!/usr/bin/env python3
"""Turns the asset compiler's icon (width, height as u32 LE, then R, G, B, A rows) into an
.ico file for the Windows resource script: one 32-bit image with its alpha, and an AND
mask that is empty (the alpha is the shape)."""
import struct
import sys


def main(src, dst):
    data = open(src, "rb").read()
    if len(data) < 8:
        sys.exit(f"{src}: too short for an icon")
    w, h = struct.unpack_from("<II", data, 0)
    if not (1 <= w <= 256 and 1 <= h <= 256) or len(data) != 8 + w * h * 4:
        sys.exit(f"{src}: not a {w}x{h} RGBA icon")
    rgba = data[8:]
    rows = []
    for y in range(h - 1, -1, -1):  # bottom row first
        row = bytearray()
        for x in range(w):
            r, g, b, a = rgba[(y * w + x) * 4:(y * w + x) * 4 + 4]
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_stride = ((w + 31) // 32) * 4
    image = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    image += b"".join(rows) + bytes(mask_stride * h)
    header = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 32, len(image), 6 + 16)
    with open(dst, "wb") as f:
        f.write(header + entry + image)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: rgba-to-ico.py ICON.rgba OUT.ico")
    main(sys.argv[1], sys.argv[2])
