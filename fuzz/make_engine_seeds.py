#!/usr/bin/env python3
"""Writes the small seed files of the data and graphics fuzz targets (generated; run again
to recreate them): fuzz/corpus/{data_file,archive,animation_set,palette}/."""
import io
import os
import struct
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))


def riff(form, chunks, tag=b"RIFF"):
    body = b"".join(cid + struct.pack("<I", len(data)) + data for cid, data in chunks)
    return tag + struct.pack("<I", 4 + len(body)) + form + body


def palette(entries=256):
    data = struct.pack("<HH", 0x0300, 256)
    data += b"".join(bytes((i, (i * 3) & 255, 255 - i, 0)) for i in range(entries))
    return riff(b"PAL ", [(b"data", data), (b"offs", b"\x01\x02\x03")])


def rle_frame(w, h, indices, escape=0xFE):
    out = bytearray([escape])
    i = 0
    while i < len(indices):
        n = 1
        while i + n < len(indices) and indices[i + n] == indices[i] and n < 255:
            n += 1
        if n >= 4 or indices[i] == escape:
            out += bytes((escape, indices[i], n))
            i += n
        else:
            out.append(indices[i])
            i += 1
    return b"kqv/rle\x00" + struct.pack(">HH", w, h) + bytes(out)


def ani(frames):
    return struct.pack(">H", len(frames)) + b"".join(frames)


def sprite(w, h, border=253):
    cx, cy = (w - 1) / 2, (h - 1) / 2
    px = []
    for y in range(h):
        for x in range(w):
            r = ((x - cx) / (cx + 0.5)) ** 2 + ((y - cy) / (cy + 0.5)) ** 2
            px.append(border if r >= 1 else (x * 7 + y * 3) % 200)
    return px


def sprite_alpha(w, h):
    cx, cy = (w - 1) / 2, (h - 1) / 2
    px = []
    for y in range(h):
        for x in range(w):
            r = ((x - cx) / (cx + 0.5)) ** 2 + ((y - cy) / (cy + 0.5)) ** 2
            px.append(0 if r >= 1 else 255 if r < 0.6 else int(255 * (1 - r) / 0.4))
    return px


def zip_bytes(entries, method=zipfile.ZIP_STORED):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", method) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = method
            z.writestr(info, data)
    return buf.getvalue()


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def main():
    colour = ani([rle_frame(12, 9, sprite(12, 9)), rle_frame(5, 3, [1] * 15, escape=0),
                  rle_frame(21, 1, [253] * 21, escape=1)])
    alpha = ani([rle_frame(12, 9, sprite_alpha(12, 9)), rle_frame(5, 3, [128] * 15)])

    write("data_file", "palette.riff", palette())
    write("data_file", "odd-chunks.riff", riff(b"TEST", [(b"abcd", b"\x01"), (b"efgh", b"\x02\x03\x04")]))
    write("data_file", "frame.ani", colour)

    write("palette", "gamepal.pal", palette())
    write("palette", "short.pal", palette(17))
    write("palette", "not-riff.pal", palette()[:40].replace(b"RIFF", b"RIFX"))

    stored = zip_bytes([("gamepal.pal", palette()), ("intro.ani", colour), ("background_a.ani", alpha)])
    write("archive", "stored.zip", stored)
    write("archive", "deflated-first.zip", zip_bytes([("intro.ani", colour), ("gamepal.pal", palette())],
                                                      zipfile.ZIP_DEFLATED))
    write("archive", "truncated.zip", stored[:200])

    split = (len(colour) * 255 + len(colour) + len(alpha) - 1) // (len(colour) + len(alpha))
    write("animation_set", "with-alpha.bin", bytes([min(split, 255)]) + colour + alpha)
    write("animation_set", "no-alpha.bin", b"\xff" + colour)
    # A larger pair, so that the fuzzer's length limit leaves room for bigger frames.
    big = ani([rle_frame(40, 30, sprite(40, 30)), rle_frame(24, 27, sprite(24, 27), escape=0)])
    big_alpha = ani([rle_frame(40, 30, sprite_alpha(40, 30)), rle_frame(24, 27, sprite_alpha(24, 27))])
    split = (len(big) * 255 + len(big) + len(big_alpha) - 1) // (len(big) + len(big_alpha))
    write("animation_set", "larger.bin", bytes([min(split, 255)]) + big + big_alpha)


if __name__ == "__main__":
    main()
