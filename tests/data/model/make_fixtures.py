#!/usr/bin/env python3
"""Writes the texture of the model fixtures: checker.png, 16x16, 4-pixel squares of red and white, with a
half-transparent blue square in one corner."""
import struct
import zlib


def png(path, w, h, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for p in pixels[y * w:(y + 1) * w] for c in p) for y in range(h))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


pixels = []
for y in range(16):
    for x in range(16):
        if x < 4 and y < 4:
            pixels.append((0, 0, 255, 128))
        elif (x // 4 + y // 4) % 2:
            pixels.append((220, 30, 30, 255))
        else:
            pixels.append((250, 250, 250, 255))
png("checker.png", 16, 16, pixels)
