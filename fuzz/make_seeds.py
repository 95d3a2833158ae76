#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/).

Small GIFs from ImageMagick and gifsicle, and hand-built ones for the odd
corners of the format: extension kinds, interlacing, transparency, deferred
clears, a signature behind 4 bytes, zero-sized frames. The LZW decoder seeds
are the image data of those GIFs behind the 4 bytes that choose the frame.
Run from the repository root; needs convert and gifsicle.
"""
import os
import struct
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
GIF_DIR = os.path.join(ROOT, "gif_load_fuzzer")
LZW_DIR = os.path.join(ROOT, "lzw_decoder_fuzzer")


def header(w, h, flags=0, bg=0, aspect=0, sig=b"GIF89a"):
    return sig + struct.pack("<HHBBB", w, h, flags, bg, aspect)


def table(n):
    return bytes(b for i in range(n) for b in (i * 7 & 255, i * 3 & 255, 255 - i & 255))


def descriptor(x, y, w, h, flags=0):
    return b"\x2c" + struct.pack("<HHHHB", x, y, w, h, flags)


def pack(codes, m):
    """codes: (code, adds_entry) pairs; widths grow as the decoder grows them."""
    width, clear = m + 1, 1 << m
    nxt, limit, acc, n, out = clear + 2, 2 * clear, 0, 0, bytearray()
    for code, grows in codes:
        acc |= code << n
        n += width
        while n >= 8:
            out.append(acc & 255)
            acc >>= 8
            n -= 8
        if code == clear:
            width, nxt, limit = m + 1, clear + 2, 2 * clear
        elif grows and nxt <= 4095:
            nxt += 1
            if nxt >= limit and limit <= 4095:
                limit *= 2
                width += 1
    if n:
        out.append(acc & 255)
    return bytes(out)


def blocks(m, data, size=255, terminator=True):
    out = bytearray([m])
    for i in range(0, len(data), size):
        chunk = data[i:i + size]
        out += bytes([len(chunk)]) + chunk
    if terminator:
        out.append(0)
    return bytes(out)


def literals(m, pixels):
    clear = 1 << m
    codes = [(clear, False)] + [(p, i > 0) for i, p in enumerate(pixels)] + [(clear + 1, False)]
    return blocks(m, pack(codes, m))


def gce(packed, delay, index):
    return b"\x21\xf9\x04" + struct.pack("<BHB", packed, delay, index) + b"\x00"


def app(sig, sub):
    return b"\x21\xff\x0b" + sig + sub


def hand_made():
    pix = [i % 4 for i in range(16)]
    yield "plain", header(4, 4, 0x81) + table(4) + descriptor(0, 0, 4, 4) + literals(2, pix) + b";"
    yield "interlaced-transparent", (header(4, 8, 0x81) + table(4) + gce(0x09, 5, 2) +
                                     descriptor(0, 0, 4, 8, 0x40) + literals(2, [i % 3 for i in range(20)]) + b";")
    yield "extensions", (header(8, 8, 0x80) + table(2) + app(b"NETSCAPE2.0", b"\x03\x01\x05\x00\x05\x02\x01\x02\x03\x04\x00") +
                         b"\x21\xfe\x03abc\x00" +
                         b"\x21\x01\x0c" + struct.pack("<HHHHBBBB", 0, 0, 8, 8, 4, 4, 1, 0) + b"\x02hi\x00" +
                         app(b"ANIMEXTS1.0", b"\x03\x01\x00\x00\x00") + app(b"XMP DataXMP", b"\x01x\x00") +
                         descriptor(0, 0, 8, 8, 0x81) + table(4) + literals(2, [1] * 64) + b";")
    yield "prefixed-lowercase", b"JUNK" + header(2, 2, 0x80, sig=b"gif87a") + table(2) + descriptor(0, 0, 2, 2) + literals(1, [0, 1, 1, 0]) + b";"
    yield "zero-size-frame", header(3, 2, 0x80) + table(2) + descriptor(1, 0, 0, 0) + literals(1, [1] * 6)
    clear = 1 << 2
    deferred = [(clear, False)] + [(i % 4, i > 0) for i in range(4200)] + [(clear, False), (3, False), (clear + 1, False)]
    yield "deferred-clear", header(100, 43, 0x81) + table(4) + descriptor(0, 0, 100, 43) + blocks(2, pack(deferred, 2)) + b";"
    yield "odd-blocks", (header(4, 4, 0x81) + table(4) + b"\x00\x00" + gce(0x01, 0, 9) + b"\x00" +
                         descriptor(0, 0, 4, 4) + literals(2, pix) + b"\xff")
    yield "beyond-codes", (header(8, 1, 0x81) + table(4) + descriptor(0, 0, 8, 1) +
                           blocks(2, pack([(4, False), (0, False), (7, True), (1, True), (6, True), (5, False)], 2)) + b";")


def external(tmp):
    def run(*args):
        subprocess.run(args, check=True, cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run("convert", "-size", "20x12", "gradient:red-blue", "-colors", "16", "im-gradient.gif")
    run("convert", "-delay", "10", "-loop", "0", "-size", "12x10", "xc:red", "xc:lime", "-fill", "blue",
        "-draw", "rectangle 2,2 6,6", "im-anim.gif")
    run("convert", "-size", "16x16", "pattern:checkerboard", "-interlace", "GIF", "im-interlaced.gif")
    run("convert", "-size", "10x10", "xc:none", "-fill", "red", "-draw", "circle 5,5 5,2", "im-transparent.gif")
    run("gifsicle", "-O2", "--loopcount=3", "--comment", "seed", "im-anim.gif", "-o", "gs-optimized.gif")
    run("gifsicle", "--interlace", "--colors", "4", "im-gradient.gif", "-o", "gs-interlaced.gif")
    for name in sorted(os.listdir(tmp)):
        with open(os.path.join(tmp, name), "rb") as f:
            yield name[:-4], f.read()


def image_data(gif):
    """(width, height, interlaced, data) of each image in a GIF (well-formed ones only)."""
    pos = 6 + 7 + (3 << ((gif[10] & 7) + 1) if gif[10] & 0x80 else 0)
    while pos < len(gif) and gif[pos] != 0x3B:
        if gif[pos] == 0x21:
            pos += 2
            while gif[pos]:
                pos += gif[pos] + 1
            pos += 1
        elif gif[pos] == 0x2C:
            x, y, w, h, flags = struct.unpack("<HHHHB", gif[pos + 1:pos + 10])
            pos += 10 + (3 << ((flags & 7) + 1) if flags & 0x80 else 0)
            start = pos
            pos += 1
            while pos < len(gif) and gif[pos]:
                pos += gif[pos] + 1
            pos += 1
            yield w, h, bool(flags & 0x40), gif[start:pos]
        else:
            pos += 1


def main():
    os.makedirs(GIF_DIR, exist_ok=True)
    os.makedirs(LZW_DIR, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        seeds = list(hand_made()) + list(external(tmp))
    for name, data in seeds:
        with open(os.path.join(GIF_DIR, name + ".gif"), "wb") as f:
            f.write(data)
        for i, (w, h, interlaced, data) in enumerate(image_data(data if data[:3].upper() == b"GIF" else data[4:])):
            choice = bytes([min(w, 255), min(h, 127) | (0x80 if interlaced else 0), 3, 2])
            with open(os.path.join(LZW_DIR, "%s-%d" % (name, i)), "wb") as f:
                f.write(choice + data)


if __name__ == "__main__":
    main()
