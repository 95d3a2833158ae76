#!/usr/bin/env python3
"""Drives pixolo-svg-render alone, as the toolkit does, and prints its own cost.

usage: svg-helper-peak.py HELPER FILE.svg [CPU_SECONDS ADDRESS_BYTES]

It sends the document for measuring, then (when the helper took it) asks for
the picture at its own size and streams blank tiles through. The line printed
is the helper's exit, the answer, its wall time and peak resident size, read
from wait4 on the helper itself, so none of this script's memory is in it.
A cross-check for the parent's figure: the parent reaps the helper, so its
peak should already show up there.
"""
import math
import os
import signal
import socket
import struct
import subprocess
import sys
import time

REQUEST = struct.Struct("@4sIQiidddd")
ANSWER = struct.Struct("@Idd")
TILE_SIDE, SURFACE_SIDE = 2048, 32767


def tiles(width, height):
    tile_w = min(width, TILE_SIDE)
    tile_h = max(1, min(TILE_SIDE * TILE_SIDE // tile_w, SURFACE_SIDE))
    for top in range(0, height, tile_h):
        for left in range(0, width, tile_w):
            yield min(tile_w, width - left) * min(tile_h, height - top) * 4


def receive(sock, count):
    got = bytearray()
    while len(got) < count:
        part = sock.recv(min(count - len(got), 1 << 20))
        if not part:
            raise EOFError
        got += part
    return bytes(got)


def run(helper, limits, document, kind, width=0, height=0):
    """One helper from start to reaping: (exit code, answer, peak KB, what happened)."""
    ours, theirs = socket.socketpair()
    child = subprocess.Popen([helper, *limits], stdin=theirs, stdout=theirs)
    theirs.close()
    ours.settimeout(30)
    answer, said = None, ""
    try:
        ours.sendall(REQUEST.pack(b"PXS1", kind, len(document), width, height, 0, 0, 1, 1) + document)
        answer = ANSWER.unpack(receive(ours, ANSWER.size))
        if kind == 2 and answer[0] == 0:
            for size in tiles(width, height):
                ours.sendall(bytes(size))
                receive(ours, size)
            said = f", drawn {width}x{height}"
    except (EOFError, OSError) as error:
        said = f", stopped: {type(error).__name__}"
        os.kill(child.pid, signal.SIGKILL)
    ours.close()
    _, status, usage = os.wait4(child.pid, 0)
    return os.waitstatus_to_exitcode(status), answer, usage.ru_maxrss, said


def main():
    helper, path = sys.argv[1], sys.argv[2]
    limits = sys.argv[3:5] or ["4", str(1 << 30)]
    document = open(path, "rb").read()
    start = time.monotonic()
    code, answer, peak, said = run(helper, limits, document, 1)
    if answer and answer[0] == 0 and code == 0:
        w, h = max(1, math.ceil(answer[1])), max(1, math.ceil(answer[2]))
        code, answer, drawn_peak, said = run(helper, limits, document, 2, w, h)
        peak = max(peak, drawn_peak)
    told = f"status {answer[0]}, {answer[1]:g}x{answer[2]:g}" if answer else "no answer"
    print(f"helper exit {code}; {told}{said}; {time.monotonic() - start:.2f} s {peak} KB")


if __name__ == "__main__":
    main()
