#!/usr/bin/env python3
"""Writes the X window dump that Xvfb keeps of its screen (-fbdir) as a PNG.

usage: xwd_to_png.py SCREEN.xwd OUT.png
Reads the 24-bit TrueColor, 32 bits per pixel dump that Xvfb -screen 0 WxHx24 makes.
"""
import struct
import sys
import zlib


def main(source, out):
    data = open(source, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, depth, width, height = fields[0], fields[3], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    colours = fields[19]
    if depth != 24 or bits_per_pixel != 32:
        sys.exit(f"xwd_to_png.py: a {depth}-bit screen of {bits_per_pixel} bits per pixel")
    pixels = header_size + colours * 12
    rows = bytearray()
    for y in range(height):
        line = data[pixels + y * bytes_per_line : pixels + y * bytes_per_line + width * 4]
        rgb = bytearray(width * 3)
        # Least significant byte first: blue, green, red, unused.
        first, second, third = (2, 1, 0) if byte_order == 0 else (1, 2, 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = line[first::4], line[second::4], line[third::4]
        rows += b"\0" + rgb

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(out, "wb") as png:
        png.write(b"\x89PNG\r\n\x1a\n")
        png.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        png.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        png.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main(*sys.argv[1:])
