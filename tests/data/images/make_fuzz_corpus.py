#!/usr/bin/env python3
"""Writes the seed corpus of the image fuzz target (tests/fuzz/corpus/image/): small valid PNGs and BMPs of
every kind the loaders read, and hostile ones (truncated, oversized, bad offsets, broken streams).

Run it again only to change the corpus: python3 tests/data/images/make_fuzz_corpus.py
"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fuzz", "corpus", "image")


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(w, h, colour, depth, rows, plte=b"", trns=b"", interlace=0, extra=b"", idat_split=0, iend=True):
    data = zlib.compress(rows, 9)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour, 0, 0, interlace))
    out += extra
    if plte:
        out += chunk(b"PLTE", plte)
    if trns:
        out += chunk(b"tRNS", trns)
    if idat_split:
        for i in range(0, len(data), idat_split):
            out += chunk(b"IDAT", data[i:i + idat_split])
    else:
        out += chunk(b"IDAT", data)
    if iend:
        out += chunk(b"IEND", b"")
    return out


def rows(w, h, bytes_per_row, filters=(0,)):
    out = bytearray()
    for y in range(h):
        out.append(filters[y % len(filters)])
        out += bytes((x * 37 + y * 91 + 11) & 0xFF for x in range(bytes_per_row))
    return bytes(out)


def interlaced_rows(w, h, bits_per_pixel):
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    out = b""
    for x0, y0, dx, dy in passes:
        pw = (w - x0 + dx - 1) // dx
        ph = (h - y0 + dy - 1) // dy
        if pw > 0 and ph > 0:
            out += rows(pw, ph, (pw * bits_per_pixel + 7) // 8, (0, 1, 2, 3, 4))
    return out


def bmp(w, h, bpp, body, palette=(), compression=0, header=40, masks=None, top_down=False, clr_used=None,
        off_bits=None):
    pal = b"".join(struct.pack("<BBB", c & 0xFF, (c >> 8) & 0xFF, c >> 16) + (b"" if header == 12 else b"\0")
                   for c in palette)
    if header == 12:
        info = struct.pack("<IHHHH", 12, w, h, 1, bpp)
    else:
        info = struct.pack("<IiiHHIIiiII", header, w, -h if top_down else h, 1, bpp, compression, len(body),
                           2835, 2835, len(palette) if clr_used is None else clr_used, 0)
        info += b"\0" * (header - 40)
    mask_bytes = struct.pack("<III", *masks) if masks and header == 40 else b""
    if masks and header >= 52:
        info = info[:40] + struct.pack("<III", *masks) + info[52:]
    off = 14 + len(info) + len(mask_bytes) + len(pal)
    head = b"BM" + struct.pack("<IHHI", off + len(body), 0, 0, off if off_bits is None else off_bits)
    return head + info + mask_bytes + pal + body


def bmp_rows(w, h, bpp):
    stride = (w * bpp + 31) // 32 * 4
    return b"".join(bytes((x * 23 + y * 41 + 5) & 0xFF for x in range(stride)) for y in range(h))


def grey_palette(n):
    return [(i * 255 // max(n - 1, 1)) * 0x010101 for i in range(n)]


def main():
    os.makedirs(OUT, exist_ok=True)
    files = {}

    # Valid PNGs.
    files["png_grey1.png"] = png(13, 7, 0, 1, rows(13, 7, 2))
    files["png_grey16_trns.png"] = png(5, 4, 0, 16, rows(5, 4, 10), trns=b"\x25\x25")
    files["png_rgb8_filters.png"] = png(9, 10, 2, 8, rows(9, 10, 27, (0, 1, 2, 3, 4)))
    files["png_rgb8_trns.png"] = png(6, 3, 2, 8, rows(6, 3, 18), trns=b"\0\x30\0\x67\0\x9e")
    files["png_rgba16.png"] = png(4, 4, 6, 16, rows(4, 4, 32, (4, 3)))
    files["png_palette4_trns.png"] = png(7, 5, 3, 4, rows(7, 5, 4), plte=bytes(range(48)), trns=b"\x00\x80\xff")
    files["png_palette8_short.png"] = png(8, 2, 3, 8, rows(8, 2, 8), plte=bytes(range(30)))
    files["png_grey_alpha8.png"] = png(5, 5, 4, 8, rows(5, 5, 10))
    files["png_interlaced_rgba8.png"] = png(11, 9, 6, 8, interlaced_rows(11, 9, 32), interlace=1)
    files["png_interlaced_grey2.png"] = png(10, 10, 0, 2, interlaced_rows(10, 10, 2), interlace=1)
    files["png_chunks_split_idat.png"] = png(
        6, 6, 2, 8, rows(6, 6, 18), idat_split=7,
        extra=chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"tEXt", b"Title\0shield") +
        chunk(b"zTXt", b"Note\0\0" + zlib.compress(b"x" * 200)) + chunk(b"prVt", b"private"))

    # Hostile PNGs.
    good = files["png_rgb8_filters.png"]
    files["png_truncated_idat.png"] = good[:len(good) // 2]
    files["png_no_iend.png"] = png(9, 10, 2, 8, rows(9, 10, 27), iend=False)
    files["png_huge_header.png"] = png(16384, 16384, 6, 16, b"\0" * 64)
    files["png_too_wide.png"] = png(0x7FFFFFFF, 1, 0, 8, b"\0\0")
    files["png_zero_height.png"] = png(4, 0, 0, 8, b"")
    files["png_bad_crc.png"] = good[:29] + b"\0\0\0\0" + good[33:]
    files["png_garbage_idat.png"] = (good[:33] + chunk(b"IDAT", bytes(range(200))) + chunk(b"IEND", b""))
    files["png_short_rows.png"] = png(9, 10, 2, 8, rows(9, 5, 27))
    files["png_bad_filter.png"] = png(4, 4, 0, 8, rows(4, 4, 4, (7,)))
    files["png_palette_missing.png"] = png(4, 4, 3, 8, rows(4, 4, 4))
    files["png_bad_depth.png"] = png(4, 4, 2, 4, rows(4, 4, 6))
    files["png_chunk_length_huge.png"] = good[:33] + struct.pack(">I", 0xFFFFFFF0) + b"IDAT" + good[41:]
    files["png_signature_only.png"] = b"\x89PNG\r\n\x1a\n"

    # Valid BMPs.
    files["bmp_1bit.bmp"] = bmp(13, 5, 1, bmp_rows(13, 5, 1), grey_palette(2))
    files["bmp_4bit.bmp"] = bmp(7, 3, 4, bmp_rows(7, 3, 4), grey_palette(16))
    files["bmp_8bit_topdown.bmp"] = bmp(5, 4, 8, bmp_rows(5, 4, 8), grey_palette(256), top_down=True)
    files["bmp_8bit_os2.bmp"] = bmp(5, 4, 8, bmp_rows(5, 4, 8), grey_palette(256), header=12)
    files["bmp_16bit.bmp"] = bmp(6, 3, 16, bmp_rows(6, 3, 16))
    files["bmp_16bit_565.bmp"] = bmp(6, 3, 16, bmp_rows(6, 3, 16), compression=3, masks=(0xF800, 0x7E0, 0x1F))
    files["bmp_24bit.bmp"] = bmp(7, 5, 24, bmp_rows(7, 5, 24))
    files["bmp_32bit_x8r8g8b8.bmp"] = bmp(24, 24, 32, bmp_rows(24, 24, 32))
    files["bmp_32bit_v5_bitfields.bmp"] = bmp(4, 4, 32, bmp_rows(4, 4, 32), compression=3, header=124,
                                              masks=(0xFF0000, 0xFF00, 0xFF))
    rle8 = bytes([3, 1, 1, 2, 1, 3, 0, 0, 2, 2, 0, 2, 1, 0, 2, 3, 0, 0, 0, 3, 1, 2, 3, 0, 10, 4, 0, 1])
    files["bmp_rle8.bmp"] = bmp(5, 3, 8, rle8, grey_palette(5), compression=1)
    files["bmp_rle4.bmp"] = bmp(6, 2, 4, bytes([5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 1]), grey_palette(16),
                                compression=2)

    # Hostile BMPs.
    b24 = files["bmp_24bit.bmp"]
    files["bmp_truncated.bmp"] = b24[:-5]
    files["bmp_header_only.bmp"] = b24[:30]
    files["bmp_huge.bmp"] = bmp(16384, 16384, 24, b"\0" * 32)
    files["bmp_int_min_height.bmp"] = b24[:22] + struct.pack("<I", 0x80000000) + b24[26:]
    files["bmp_offset_past_end.bmp"] = bmp(7, 5, 24, bmp_rows(7, 5, 24), off_bits=0x7FFFFFFF)
    files["bmp_offset_in_header.bmp"] = bmp(7, 5, 24, bmp_rows(7, 5, 24), off_bits=16)
    files["bmp_header_size_huge.bmp"] = b24[:14] + struct.pack("<I", 0xFFFFFFFF) + b24[18:]
    files["bmp_palette_count_huge.bmp"] = bmp(4, 4, 8, bmp_rows(4, 4, 8), grey_palette(4), clr_used=0xFFFFFFFF)
    files["bmp_bitfields_no_masks.bmp"] = bmp(4, 4, 32, bmp_rows(4, 4, 32), compression=3, masks=(0, 0, 0))
    files["bmp_rle8_truncated.bmp"] = bmp(5, 3, 8, rle8[:-6], grey_palette(5), compression=1)
    files["bmp_rle8_delta_far.bmp"] = bmp(8, 8, 8, bytes([0, 2, 255, 255, 0, 2, 255, 255, 4, 1, 0, 0, 0, 1]),
                                          grey_palette(2), compression=1)
    files["bmp_rle8_long_line.bmp"] = bmp(4, 2, 8, bytes([255, 1] * 300 + [0, 1]), grey_palette(2), compression=1)
    files["bmp_rle4_odd_literal.bmp"] = bmp(3, 1, 4, bytes([0, 255] + [0x11] * 128 + [0, 1]), grey_palette(16),
                                            compression=2)
    files["bmp_rle_large_empty.bmp"] = bmp(2000, 2000, 8, bytes([0, 1]), grey_palette(2), compression=1)
    files["bmp_rle_top_down.bmp"] = bmp(5, 3, 8, rle8, grey_palette(5), compression=1, top_down=True)
    files["bmp_bm_only.bmp"] = b"BM"

    files["empty"] = b""
    files["not_an_image.txt"] = b"velquorine\n"

    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    print(f"{len(files)} files in {os.path.normpath(OUT)}")


if __name__ == "__main__":
    main()
