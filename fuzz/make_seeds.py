#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/).

Small GIFs from ImageMagick and gifsicle, and hand-built ones for the odd
corners of the format: extension kinds, interlacing, transparency, deferred
clears, a signature behind 4 bytes, zero-sized frames. The LZW decoder seeds
are the image data of those GIFs behind the 4 bytes that choose the frame.
BMPs of every kind the reader knows (ImageMagick and hand-built), JPEGs from
cjpeg and jpegtran (baseline, grey, progressive, arithmetic, restarts,
non-interleaved scans) and ImageMagick (CMYK).

Each corpus also keeps small hostile files named "hostile-*": tiny files that
declare huge pictures, or that repeat a cheap block or scan thousands of
times. They are smaller than the ones that found the faults (a few thousand
repeats instead of hundreds of thousands), so that fuzzing around them stays
fast, but take the same paths.

Run from the repository root; needs convert, gifsicle, cjpeg and jpegtran.
"""
import os
import struct
import subprocess
import tempfile

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
GIF_DIR = os.path.join(ROOT, "gif_load_fuzzer")
LZW_DIR = os.path.join(ROOT, "lzw_decoder_fuzzer")
BMP_DIR = os.path.join(ROOT, "bmp_load_fuzzer")
JPEG_DIR = os.path.join(ROOT, "jpeg_load_fuzzer")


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


def hostile_gifs():
    one_pixel = descriptor(0, 0, 1, 1) + literals(1, [1])
    netscape = app(b"NETSCAPE2.0", b"\x03\x01\x00\x00\x00")
    yield "hostile-zero-screen-animated", header(0, 0, 0x80) + table(2) + netscape + (gce(0x04, 2, 0) + one_pixel) * 2 + b";"
    yield "hostile-empty-comments", header(1, 1, 0x80) + table(2) + b"\x21\xfe\x00" * 2000 + one_pixel + b";"
    yield "hostile-control-blocks", header(1, 1, 0x80) + table(2) + gce(0x04, 1, 0) * 1500 + one_pixel + b";"
    # 65535 x 32768 pixels declared, no image data after the code size.
    yield "hostile-frame-without-data", header(1, 1, 0x80) + table(2) + descriptor(0, 0, 65535, 32768) + b"\x02"
    yield "hostile-huge-screen-no-frames", header(32768, 32768, 0x80) + table(2) + b";"
    yield "hostile-huge-screen-small-frames", header(32768, 32768, 0x80) + table(2) + (gce(0x08, 1, 0) + one_pixel) * 20 + b";"
    yield "hostile-8k-screen-many-frames", (header(8192, 8192, 0x80) + table(2) + netscape +
                                            (gce(0x04, 1, 0) + one_pixel) * 200 + b";")


def bmp(width, height, bits, pixels, palette=b"", compression=0, masks=b""):
    """A BMP with a 40-byte info header (bit-field masks, when given, follow it)."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                       len(palette) // 4, 0)
    offset = 14 + len(info) + len(masks) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + masks + palette + pixels


def quads(n):
    return bytes(b for i in range(n) for b in (255 - i * 9 & 255, i * 5 & 255, i * 31 & 255, 0))


def hand_made_bmps():
    yield "top-down-24", bmp(3, -2, 24, bytes(range(9)) + b"\0" * 3 + bytes(range(40, 49)) + b"\0" * 3)
    # RLE8: a run, an absolute run of 3 (padded to a word), end of line, a delta, end of bitmap.
    yield "rle8", bmp(4, 4, 8, bytes([2, 1, 0, 3, 4, 5, 6, 0, 0, 0, 0, 2, 1, 1, 2, 7, 0, 1]), quads(8), 1)
    # RLE4: runs alternate two indexes; absolute runs of 4-bit pairs.
    yield "rle4", bmp(6, 3, 4, bytes([6, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 0, 1]), quads(16), 2)
    yield "bitfields-10-10-10", bmp(2, 2, 32, struct.pack("<4I", 0x3FF00000, 0x000FFC00, 0x000003FF, 0xFFFFFFFF),
                                    compression=3, masks=struct.pack("<3I", 0x3FF00000, 0x000FFC00, 0x000003FF))
    yield "one-bit-odd-width", bmp(9, 2, 1, bytes([0xA5, 0x80, 0, 0, 0x5A, 0x00, 0, 0]), quads(2))


def hostile_bmps():
    yield "hostile-huge-no-data", bmp(100000, 100000, 24, b"")
    yield "hostile-huge-rle-end-at-once", bmp(30000, 30000, 8, bytes([0, 1]), quads(2), 1)


def external_bmps(tmp):
    def run(*args):
        subprocess.run(args, check=True, cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ppm(os.path.join(tmp, "source.ppm"), 13, 7)
    source = ["source.ppm"]
    run("convert", *source, "BMP3:im-24.bmp")
    run("convert", *source, "-colors", "200", "-type", "Palette", "-compress", "None", "BMP3:im-8.bmp")
    run("convert", *source, "-colors", "12", "-type", "Palette", "BMP3:im-4.bmp")
    run("convert", *source, "-monochrome", "BMP3:im-1.bmp")
    run("convert", *source, "-colors", "200", "-type", "Palette", "-compress", "RLE", "BMP3:im-rle8.bmp")
    run("convert", *source, "-define", "bmp:subtype=RGB565", "im-565.bmp")
    run("convert", *source, "-define", "bmp:subtype=RGB555", "im-555.bmp")
    run("convert", *source, "-alpha", "on", "-channel", "A", "-evaluate", "set", "50%", "BMP:im-argb-v5.bmp")
    run("convert", *source, "BMP2:im-core.bmp")
    return read_all(tmp, ".bmp")


def scans(jpeg):
    """(start, end) of each scan: its SOS marker through its entropy-coded data."""
    out, pos = [], 2
    while pos + 4 <= len(jpeg):
        marker = jpeg[pos + 1]
        if marker == 0xD9:
            break
        end = pos + 2 + struct.unpack(">H", jpeg[pos + 2:pos + 4])[0]
        if marker == 0xDA:
            while end + 1 < len(jpeg) and not (jpeg[end] == 0xFF and jpeg[end + 1] not in (0, *range(0xD0, 0xD8))):
                end += 1
            out.append((pos, end))
        pos = end
    return out


def declare_size(jpeg, width, height):
    pos = 2
    while jpeg[pos + 1] not in (0xC0, 0xC1, 0xC2):
        pos += 2 + struct.unpack(">H", jpeg[pos + 2:pos + 4])[0]
    return jpeg[:pos + 5] + struct.pack(">HH", height, width) + jpeg[pos + 9:]


def ppm(name, width, height, flat=False):
    pixels = bytes(128 if flat else (x * 9 + y * 5 + c * 40 + (x * y) % 7) & 255
                   for y in range(height) for x in range(width) for c in range(3))
    with open(name, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (width, height) + pixels)


def external_jpegs(tmp):
    def run(*args):
        subprocess.run(args, check=True, cwd=tmp, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ppm(os.path.join(tmp, "source.ppm"), 24, 16)
    ppm(os.path.join(tmp, "flat.ppm"), 512, 512, flat=True)
    with open(os.path.join(tmp, "one-component-a-scan.txt"), "w") as f:
        f.write("0;\n1;\n2;\n")
    for name, options in [("baseline", []), ("grey", ["-grayscale"]), ("444", ["-sample", "1x1"]),
                          ("progressive", ["-progressive"]), ("arithmetic", ["-arithmetic"]),
                          ("restarts", ["-restart", "1", "-quality", "30"]), ("optimized", ["-optimize", "-quality", "10"])]:
        run("cjpeg", *options, "-outfile", "cj-%s.jpg" % name, "source.ppm")
    run("jpegtran", "-scans", "one-component-a-scan.txt", "-outfile", "jt-non-interleaved.jpg", "cj-baseline.jpg")
    run("jpegtran", "-progressive", "-arithmetic", "-outfile", "jt-progressive-arithmetic.jpg", "cj-baseline.jpg")
    run("convert", "cj-baseline.jpg", "-colorspace", "CMYK", "im-cmyk.jpg")
    run("cjpeg", "-grayscale", "-progressive", "-outfile", "flat-progressive.bin", "flat.ppm")
    seeds = read_all(tmp, ".jpg")
    with open(os.path.join(tmp, "cj-baseline.jpg"), "rb") as f:
        baseline = f.read()
    seeds.append(("cut-short", baseline[:len(baseline) * 2 // 3]))
    with open(os.path.join(tmp, "cj-progressive.jpg"), "rb") as f:
        progressive = f.read()
    with open(os.path.join(tmp, "flat-progressive.bin"), "rb") as f:
        flat = f.read()
    # Thousands of copies of a scan of "end of band" runs: each a pass over every block.
    start, end = scans(flat)[2]
    seeds.append(("hostile-scan-bomb", flat[:end] + flat[start:end] * 1500 + flat[end:]))
    # The first scan only, declaring 18900 pixels a side.
    seeds.append(("hostile-huge-truncated-progressive", declare_size(progressive[:scans(progressive)[0][1]], 18900, 18900)))
    return seeds


def read_all(tmp, suffix):
    seeds = []
    for name in sorted(os.listdir(tmp)):
        if name.endswith(suffix):
            with open(os.path.join(tmp, name), "rb") as f:
                seeds.append((name[:-len(suffix)], f.read()))
    return seeds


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
    return read_all(tmp, ".gif")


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


def write_all(directory, suffix, seeds):
    os.makedirs(directory, exist_ok=True)
    for name, data in seeds:
        with open(os.path.join(directory, name + suffix), "wb") as f:
            f.write(data)


def main():
    os.makedirs(LZW_DIR, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        seeds = list(hand_made()) + external(tmp)
    write_all(GIF_DIR, ".gif", seeds + list(hostile_gifs()))
    with tempfile.TemporaryDirectory() as tmp:
        write_all(BMP_DIR, ".bmp", list(hand_made_bmps()) + list(hostile_bmps()) + external_bmps(tmp))
    with tempfile.TemporaryDirectory() as tmp:
        write_all(JPEG_DIR, ".jpg", external_jpegs(tmp))
    for name, data in seeds:
        for i, (w, h, interlaced, data) in enumerate(image_data(data if data[:3].upper() == b"GIF" else data[4:])):
            choice = bytes([min(w, 255), min(h, 127) | (0x80 if interlaced else 0), 3, 2])
            with open(os.path.join(LZW_DIR, "%s-%d" % (name, i)), "wb") as f:
                f.write(choice + data)


if __name__ == "__main__":
    main()
