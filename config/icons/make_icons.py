#!/usr/bin/env python3
"""Draws the application icon and writes every size the build and installers
use: 32x32.png, 128x128.png, 128x128@2x.png, icon.ico, icon.icns, and the
raw 32x32 RGBA window icon (window-32.rgba). Standard library only."""
import math
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent
TOP = (0x1E, 0x88, 0xE5)     # blue 600
BOTTOM = (0x15, 0x65, 0xC0)  # blue 800


def coverage(size, x, y):
    """Colour and alpha of one sample point in a unit square icon."""
    u, v = x / size, y / size
    # Rounded square with a 22% corner radius.
    r = 0.22
    dx = max(abs(u - 0.5) - (0.5 - r), 0.0)
    dy = max(abs(v - 0.5) - (0.5 - r), 0.0)
    if dx * dx + dy * dy > r * r:
        return None
    # A thick "C": a ring open towards the right.
    cx, cy = 0.5, 0.5
    d = math.hypot(u - cx, v - cy)
    angle = math.degrees(math.atan2(v - cy, u - cx))
    if 0.20 <= d <= 0.31 and abs(angle) > 42:
        return (255, 255, 255)
    # A coin-like dot inside the opening.
    if math.hypot(u - 0.71, v - 0.5) <= 0.065:
        return (255, 213, 79)
    t = v
    return tuple(round(TOP[i] * (1 - t) + BOTTOM[i] * t) for i in range(3))


def render(size, samples=4):
    pixels = bytearray()
    for py in range(size):
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    c = coverage(size, px + (sx + 0.5) / samples, py + (sy + 0.5) / samples)
                    if c:
                        acc[0] += c[0]; acc[1] += c[1]; acc[2] += c[2]; acc[3] += 1
            n = samples * samples
            if acc[3]:
                pixels += bytes([round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                                 round(255 * acc[3] / n)])
            else:
                pixels += bytes(4)
    return bytes(pixels)


def png(size, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + rgba[y * size * 4:(y + 1) * size * 4] for y in range(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """Windows icon file of PNG images, in the given order."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, blob in images:
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset + len(data))
        data += blob
    return header + entries + data


def icns(images):
    kinds = {32: b"ic11", 64: b"ic12", 128: b"ic07", 256: b"ic08", 512: b"ic09"}
    body = b"".join(kinds[s] + struct.pack(">I", len(b) + 8) + b for s, b in images if s in kinds)
    return b"icns" + struct.pack(">I", len(body) + 8) + body


def main():
    pngs = {s: png(s, render(s)) for s in (16, 24, 32, 48, 64, 128, 256)}
    (HERE / "32x32.png").write_bytes(pngs[32])
    (HERE / "128x128.png").write_bytes(pngs[128])
    (HERE / "128x128@2x.png").write_bytes(pngs[256])
    (HERE / "icon.ico").write_bytes(ico([(s, pngs[s]) for s in (32, 16, 24, 48, 64, 256)]))
    (HERE / "icon.icns").write_bytes(icns([(s, pngs[s]) for s in (32, 64, 128, 256)]))
    (HERE / "window-32.rgba").write_bytes(render(32))


if __name__ == "__main__":
    main()
