#!/usr/bin/env python3
"""Draws tolvenar's icon: two overlapping pages (before and after) on a rounded blue tile.
Writes resources/icon.ico (16, 32 and 48 pixel images as 32-bit BMP entries) for the window,
and resources/icons/SIZE/tolvenar.png for desktops that look icons up by name.
Usage: make_icon.py [RESOURCES_FOLDER]"""
import os
import struct
import sys
import zlib


def pixel(size, x, y):
    s = size / 32.0
    u, v = x / s, y / s
    # rounded tile
    r = 6
    cx = min(max(u, r), 32 - r)
    cy = min(max(v, r), 32 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    colour = (38, 98, 178, 255)
    # back page (before), front page (after), each with a border and text lines
    for (x0, y0, x1, y1, fill) in ((5, 5, 20, 24, (220, 228, 240, 255)), (12, 9, 27, 28, (255, 255, 255, 255))):
        if x0 <= u < x1 and y0 <= v < y1:
            colour = fill
            if u < x0 + 1 or u >= x1 - 1 or v < y0 + 1 or v >= y1 - 1:
                colour = (20, 50, 100, 255)
            elif x0 + 3 <= u < x1 - 3 and int(v - y0) % 4 == 2 and v < y1 - 3:
                colour = (90, 140, 210, 255) if fill[0] == 255 else (150, 160, 180, 255)
    return colour


def bmp_entry(size):
    rows = []
    for y in range(size - 1, -1, -1):  # bottom-up
        row = b""
        for x in range(size):
            r, g, b, a = pixel(size, x + 0.5, y + 0.5)
            row += bytes((b, g, r, a))
        rows.append(row)
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + b"\0" * (mask_row * size)


def png(size):
    raw = b""
    for y in range(size):
        raw += b"\0" + b"".join(bytes(pixel(size, x + 0.5, y + 0.5)) for x in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_ico(path):
    sizes = (16, 32, 48)
    images = [bmp_entry(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, img in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(img), offset)
        offset += len(img)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def main(folder):
    write_ico(os.path.join(folder, "icon.ico"))
    for size in (16, 32, 48, 128):
        target = os.path.join(folder, "icons", str(size))
        os.makedirs(target, exist_ok=True)
        with open(os.path.join(target, "tolvenar.png"), "wb") as f:
            f.write(png(size))


main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
