#!/usr/bin/env python3
"""Writes the seed corpora of the PNG and icon fuzz targets
(fuzz/corpus/png_load_fuzzer/, fuzz/corpus/ico_load_fuzzer/).

PNGs of each colour type from ImageMagick (palette of 2 bits and interlaced,
16-bit RGBA, grey and RGB with a transparent colour, palette with tRNS);
icons from ImageMagick (32-bit and 4-bit BMP entries) and built here (a 1-bit
BMP entry, a PNG entry). Run from the repository root; needs convert.
"""
import os
import struct
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
PNG_DIR = os.path.join(ROOT, "png_load_fuzzer")
ICO_DIR = os.path.join(ROOT, "ico_load_fuzzer")

PLASMA = ["convert", "-seed", "7", "-size", "9x7", "plasma:fractal"]
CUT = ["-alpha", "set", "-channel", "A", "-fx", "i<3 ? 0 : 1", "+channel"]
RAMP = ["-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"]

PNGS = {
    "palette2-interlaced.png": ["-colors", "4", "-define", "png:bit-depth=2", "-interlace", "PNG", "PNG8:"],
    "rgba16.png": RAMP + ["-depth", "16", "PNG64:"],
    "grey-trns.png": ["-colorspace", "Gray", "-define", "png:color-type=0", "-fill", "gray(50%)",
                      "-draw", "point 1,1", "-transparent", "gray(50%)", "PNG:"],
    "rgb-trns.png": ["-fill", "#123456", "-draw", "rectangle 0,0 2,6", "-transparent", "#123456", "PNG24:"],
    "palette-trns.png": ["-colors", "9"] + CUT + ["PNG8:"],
}


def convert(args, path):
    subprocess.run(args[:-1] + [args[-1] + path], check=True)


def ico(entries):
    """entries: (width, height, bits, data); the directory, then the data in order."""
    head = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(head) + 16 * len(entries)
    records, body = b"", b""
    for width, height, bits, data in entries:
        records += struct.pack("<BBBBHHII", width & 255, height & 255, 0, 0, 1, bits, len(data), offset + len(body))
        body += data
    return head + records + body


def mono_entry(width, height):
    """A 1-bit BMP entry: info header, two colours, colour rows and AND rows bottom-up."""
    stride = (width + 31) // 32 * 4
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 1, 0, 0, 0, 0, 0, 0)
    table = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    colours = bytes(((x * 37 + y) & 255) for y in range(height) for x in range(stride))
    mask = bytes(((x * 11 + y * 3) & 255) for y in range(height) for x in range(stride))
    return header + table + colours + mask


def main():
    os.makedirs(PNG_DIR, exist_ok=True)
    os.makedirs(ICO_DIR, exist_ok=True)
    for name, args in PNGS.items():
        convert(PLASMA + args, os.path.join(PNG_DIR, name))
    square = ["convert", "-seed", "7", "-size", "24x24", "plasma:fractal"]
    convert(square + RAMP + ["-define", "icon:auto-resize=24,16", "ICO:"], os.path.join(ICO_DIR, "im-32bit.ico"))
    convert(PLASMA + ["-colors", "16", "-type", "Palette", "ICO:"], os.path.join(ICO_DIR, "im-4bit.ico"))
    with tempfile.TemporaryDirectory() as scratch:
        png = os.path.join(scratch, "entry.png")
        convert(PLASMA + CUT + ["PNG32:"], png)
        with open(png, "rb") as f:
            png_entry = f.read()
    with open(os.path.join(ICO_DIR, "png-and-mono.ico"), "wb") as f:
        f.write(ico([(9, 7, 32, png_entry), (13, 5, 1, mono_entry(13, 5))]))


if __name__ == "__main__":
    main()
