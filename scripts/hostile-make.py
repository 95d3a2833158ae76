#!/usr/bin/env python3
"""Writes the hostile inputs that scripts/hostile-inputs.sh feeds the tool.

usage: hostile-make.py DIR

Everything is built from bytes here, so the inputs are the same on every
machine and no peer encoder gets a chance to tidy them up. Only the JPEGs
come from cjpeg (driven by the shell script), since a JPEG the library
recognises needs a real entropy coder.
"""
import os
import struct
import sys
import zlib


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


# --- PNG ---------------------------------------------------------------------


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def ihdr(width, height, depth, colour):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0))


def png_streamed(path, width, height, depth, colour, channels, extra=b""):
    """A flat picture whose rows go through zlib one batch at a time, so that
    a file standing for gigabytes of pixels costs this script no memory."""
    row = b"\0" + b"\0" * (width * channels * depth // 8)
    batch = row * max(1, (1 << 22) // len(row))
    rows_per_batch = len(batch) // len(row)
    packer = zlib.compressobj(9)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + ihdr(width, height, depth, colour) + extra)
        left = height
        while left > 0:
            take = min(left, rows_per_batch)
            part = packer.compress(batch if take == rows_per_batch else row * take)
            if part:
                out.write(chunk(b"IDAT", part))
            left -= take
        out.write(chunk(b"IDAT", packer.flush()) + chunk(b"IEND", b""))


def png_small(width, height, depth, colour, raw_rows, before_idat=b""):
    data = b"".join(b"\0" + r for r in raw_rows)
    return (b"\x89PNG\r\n\x1a\n" + ihdr(width, height, depth, colour) + before_idat +
            chunk(b"IDAT", zlib.compress(data)) + chunk(b"IEND", b""))


def deflated_zeros(count):
    packer = zlib.compressobj(9)
    block = b"\0" * (1 << 24)
    parts = [packer.compress(block) for _ in range(count >> 24)]
    return b"".join(parts) + packer.flush()


# --- GIF ---------------------------------------------------------------------


def lzw_plain(indexes, min_size):
    """LZW codes with no compression: a clear code often enough that the code
    width never grows, which is legal and keeps the encoder trivial."""
    clear, end, width = 1 << min_size, (1 << min_size) + 1, min_size + 1
    run = max(1, (1 << min_size) - 3)
    codes = []
    for start in range(0, len(indexes), run):
        codes.append(clear)
        codes.extend(indexes[start:start + run])
    codes.append(end)
    bits, filled, packed = 0, 0, bytearray()
    for code in codes:
        bits |= code << filled
        filled += width
        while filled >= 8:
            packed.append(bits & 0xFF)
            bits >>= 8
            filled -= 8
    if filled:
        packed.append(bits & 0xFF)
    blocks = b"".join(bytes([len(packed[i:i + 255])]) + packed[i:i + 255] for i in range(0, len(packed), 255))
    return bytes([min_size]) + blocks + b"\0"


def gif(screen_w, screen_h, table, frames):
    """frames: (left, top, width, height, indexes) each, all on the global table."""
    size_field = max(0, (len(table) - 1).bit_length() - 1)
    padded = table + [(0, 0, 0)] * ((2 << size_field) - len(table))
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", screen_w, screen_h, 0x80 | 0x70 | size_field, 0, 0))
    out += b"".join(bytes(c) for c in padded)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for left, top, w, h, idx in frames:
        out += b"\x21\xf9\x04\x04\x0a\x00\x00\x00"  # keep the frame, 0.1 s
        out += b"\x2c" + struct.pack("<HHHHB", left, top, w, h, 0)
        out += lzw_plain(idx, max(2, size_field + 1))
    return bytes(out + b"\x3b")


# --- BMP, ICO -----------------------------------------------------------------


def bmp8(width, height, palette, indexes):
    stride = (width + 3) & ~3
    rows = [bytes(indexes[y * width:(y + 1) * width]).ljust(stride, b"\0") for y in reversed(range(height))]
    pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    pixels = b"".join(rows)
    offset = 14 + 40 + len(pal)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, len(palette), 0)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pal + pixels


def ico(entries):
    """entries: (width byte, height byte, stated size, payload) each."""
    head = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    dirs, payloads = b"", b""
    for w, h, stated, payload in entries:
        dirs += struct.pack("<BBBBHHII", w, h, 0, 0, 1, 32, stated, offset + len(payloads))
        payloads += payload
    return head + dirs + payloads


# --- SVG ----------------------------------------------------------------------

SVG = '<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '


def svgs(d):
    w = lambda name, text: write(os.path.join(d, name), text.encode())
    w("font.svg", SVG + 'width="100" height="100"><text y="50" font-size="2200000">A</text></svg>')
    w("entity.svg", '<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY e "' + "x" * 100000 + '">]>' + SVG +
      'width="10" height="10"><text>' + "&e;" * 20000 + "</text></svg>")
    w("morph.svg", SVG + 'width="400" height="400"><filter id="f"><feMorphology operator="dilate" '
      'radius="5000"/></filter><rect width="400" height="400" filter="url(#f)"/></svg>')
    w("turb.svg", SVG + 'width="400" height="400"><filter id="f"><feTurbulence baseFrequency="0.05" '
      'numOctaves="1000000000"/></filter><rect width="400" height="400" filter="url(#f)"/></svg>')
    blurs = "".join(f'<feGaussianBlur stdDeviation="20" result="b{i}"/>' for i in range(2000))
    w("blurs.svg", SVG + 'width="400" height="400"><filter id="f">' + blurs +
      '</filter><rect width="400" height="400" filter="url(#f)"/></svg>')
    text = '<text y="20">'
    w("text10m.svg", SVG + 'width="200" height="200">' + text + "lorem ipsum " * 873814 + "</text></svg>")
    w("tspans.svg", SVG + 'width="200" height="200">' + text + "<tspan>a</tspan>" * 200000 + "</text></svg>")
    w("elements.svg", SVG + 'width="200" height="200">' + "<g/>" * 5000000 + "</svg>")
    w("huge.svg", SVG + 'width="16000" height="16000"><rect width="16000" height="16000" fill="#3a6"/></svg>')
    w("tall.svg", SVG + 'width="1" height="100000000"><rect width="1" height="100000000" fill="#3a6"/></svg>')
    w("tiny.svg", SVG + 'width="16" height="16"><rect width="16" height="16" fill="#3a6"/></svg>')
    # Warnings from the drawing library: unknown fonts, elements, attributes.
    w("warn-font.svg", SVG + 'width="60" height="20"><text y="15" font-family="NoSuchFont9">Hi</text></svg>')
    w("warn-elem.svg", SVG + 'width="20" height="20"><blink/><rect widht="3" fill="nocolour"/>'
      '<foo:bar xmlns:foo="urn:x"/></svg>')
    w("warn-css.svg", SVG + 'width="20" height="20"><style>rect{fill:url(#nowhere);@bogus}</style>'
      '<rect width="20" height="20" filter="url(#none)"/></svg>')
    # Inventions of the same kinds.
    w("viewbox.svg", SVG + 'width="16000" height="16000" viewBox="0 0 1e-30 1e-30"><circle cx="5e-31" '
      'cy="5e-31" r="4e-31" stroke="red" stroke-width="1e-31"/></svg>')
    uses = '<g id="l0"><rect width="1" height="1"/></g>'
    for level in range(1, 10):
        uses += f'<g id="l{level}">' + f'<use xlink:href="#l{level - 1}"/>' * 10 + "</g>"
    w("usebomb.svg", SVG + 'width="100" height="100"><defs>' + uses + '</defs><use xlink:href="#l9"/></svg>')
    w("deep.svg", SVG + 'width="20" height="20">' + "<g>" * 200000 + "</g>" * 200000 + "</svg>")
    w("devzero.svg", SVG + 'width="20" height="20"><image width="20" height="20" xlink:href="/dev/zero"/>'
      '<image width="20" height="20" xlink:href="file:///dev/urandom"/></svg>')
    w("passwd.svg", SVG + 'width="20" height="20"><image width="20" height="20" '
      'xlink:href="file:///etc/passwd"/><text><tref xlink:href="file:///etc/passwd"/></text></svg>')


def main():
    d = sys.argv[1]
    os.makedirs(d, exist_ok=True)
    p = lambda name: os.path.join(d, name)
    svgs(d)
    png_streamed(p("huge.png"), 16000, 16000, 8, 2, 3)
    png_streamed(p("tall.png"), 1, 100000000, 8, 0, 1)
    write(p("tiny.png"), png_small(16, 16, 8, 2, [bytes((0x33, 0xaa, 0x66)) * 16] * 16))
    write(p("bigscreen.gif"), gif(16384, 16383, [(255, 0, 0), (0, 0, 255)], [(0, 0, 1, 1, [1])]))
    grey = [(i, i, i) for i in range(256)]
    write(p("anim.gif"), gif(8, 8, grey, [(0, 0, 8, 8, [k * 60] * 64) for k in range(3)]))
    write(p("small.gif"), gif(4, 4, grey, [(0, 0, 4, 4, list(range(16)))]))
    # Indexes past the colour table: two entries, index 3 used.
    write(p("pastidx.gif"), gif(4, 1, [(255, 0, 0), (0, 0, 255)], [(0, 0, 4, 1, [0, 1, 3, 2])]))
    write(p("pastidx.png"), png_small(4, 1, 8, 3, [bytes([0, 1, 3, 2])],
                                      chunk(b"PLTE", bytes((255, 0, 0, 0, 0, 255)))))
    write(p("pastidx.bmp"), bmp8(4, 1, [(255, 0, 0), (0, 0, 255)], [0, 1, 3, 2]))
    # Frames to write on a full disk: big enough not to fit in what is left.
    noise = [(x * 7 + x // 512 * 13) % 256 for x in range(512 * 512)]
    write(p("noise.gif"), gif(512, 512, grey, [(0, 0, 512, 512, noise)]))
    # Inventions: chunks that inflate to gigabytes, a GIF and BMP stating
    # enormous sizes, ICOs with giant entries.
    zeros = deflated_zeros(1 << 31)
    grey_row = [bytes([0, 0, 0, 0])]
    write(p("ztxt.png"), png_small(4, 1, 8, 0, grey_row, chunk(b"zTXt", b"Comment\0\0" + zeros)))
    write(p("iccp.png"), png_small(4, 1, 8, 0, grey_row, chunk(b"iCCP", b"icc\0\0" + zeros)))
    write(p("screen64k.gif"), gif(65535, 65535, [(0, 0, 0), (255, 255, 255)], [(0, 0, 65535, 65535, [1])]))
    write(p("frames.gif"), gif(8000, 8000, grey, [(k % 8000, 0, 1, 1, [k % 256]) for k in range(400)]))
    info = struct.pack("<IiiHHIIiiII", 40, 2000000000, -2000000000, 1, 24, 0, 0, 2835, 2835, 0, 0)
    write(p("giant.bmp"), b"BM" + struct.pack("<IHHI", 54 + 12, 0, 0, 54) + info + b"\0" * 12)
    big_png = png_small(1, 1, 8, 6, [b"\0\0\0\0"])
    big_png = big_png[:16] + struct.pack(">II", 65535, 65535) + big_png[24:]
    big_png = big_png[:29] + struct.pack(">I", zlib.crc32(big_png[12:29])) + big_png[33:]
    write(p("giant-entry.ico"), ico([(0, 0, 0x7FFFFFF0, bytes(40))]))
    write(p("giant-png.ico"), ico([(0, 0, len(big_png), big_png)]))


if __name__ == "__main__":
    main()
