#!/usr/bin/env python3
"""Draws the Tarvex icon and writes it in every form the program ships.

A price sheet with a price tag over its corner, drawn from a few flat shapes
so that it stays readable at 16 pixels. Writes, next to this script:

  tarvex-<N>-<D>bit.png   N = 48, 32, 16 and D = 4, 8, 24 (palette PNGs for
                          4 and 8 bits, RGB for 24 bits; transparency via tRNS)
  tarvex.ico              the Windows icon group: those nine images, the same
                          three sizes in 32 bits with an alpha channel, the
                          sizes of 125, 150 and 200 % scale (20, 24, 40 and
                          64 pixels) in 32 bits only, and a 256-pixel PNG for
                          Explorer's large views and high-DPI shortcuts
  tarvex.svg              the 48-pixel drawing as a scalable icon for Linux
                          desktops

Only the standard library is used, so anyone can run it again:
  python3 app/resources/icons/make_icons.py
The output is deterministic; the files are committed and the build uses them.
"""

import os
import struct
import zlib

SIZES = (48, 32, 16)
DEPTHS = (4, 8, 24)
# Only in the icon group: alpha images and the large PNG.
ALPHA_DEPTH = 32
# The caption's and the taskbar's icons at 125, 150 and 200 % scale, drawn
# at their own size rather than scaled from the nearest.
SCALED_SIZES = (64, 40, 24, 20)
LARGE_SIZE = 256
SUPERSAMPLE = 4

# Flat colours of the artwork.
OUTLINE = (52, 58, 70)
PAPER = (255, 255, 255)
FOLD = (200, 206, 216)
INK = (38, 104, 184)
TAG = (242, 160, 28)
TAG_EDGE = (128, 72, 8)
HOLE = (255, 244, 214)


def inset_convex(points, d):
    """Moves every edge of a counter-clockwise-agnostic convex polygon inward by d."""
    n = len(points)
    area = sum(points[i][0] * points[(i + 1) % n][1] - points[(i + 1) % n][0] * points[i][1] for i in range(n))
    sign = 1.0 if area > 0 else -1.0
    lines = []
    for i in range(n):
        (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
        ex, ey = x2 - x1, y2 - y1
        length = (ex * ex + ey * ey) ** 0.5
        # Inward normal of this edge.
        nx, ny = -ey * sign / length, ex * sign / length
        lines.append(((x1 + nx * d, y1 + ny * d), (ex, ey)))
    result = []
    for i in range(n):
        (p, r), (q, s) = lines[i - 1], lines[i]
        cross = r[0] * s[1] - r[1] * s[0]
        t = ((q[0] - p[0]) * s[1] - (q[1] - p[1]) * s[0]) / cross
        result.append((p[0] + r[0] * t, p[1] + r[1] * t))
    return result


def inside_polygon(points, x, y):
    inside = False
    n = len(points)
    for i in range(n):
        (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
        if (y1 > y) != (y2 > y):
            if x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                inside = not inside
    return inside


def primitives(size):
    """The artwork at one size, bottom layer first, as flat shapes:
    ("polygon", points, colour), ("box", (left, top, right, bottom), colour),
    ("disc", (cx, cy, r), colour), all in units of the icon's width.

    Outlines are one pixel wide. Corners snap to the pixel grid so that edges
    stay crisp at 16 pixels, where the artwork also drops the details that
    would only blur.
    """
    px = 1.0 / size
    small = size <= 16

    def snap(points):
        return [(round(x * size) / size, round(y * size) / size) for x, y in points]

    sheet = snap([(0.14, 0.04), (0.60, 0.04), (0.80, 0.24), (0.80, 0.96), (0.14, 0.96)])
    fold = snap([(0.60, 0.04), (0.80, 0.24), (0.60, 0.24)])
    tag = snap([(0.34, 0.75), (0.50, 0.56), (0.97, 0.56), (0.97, 0.94), (0.50, 0.94)])
    layers = [
        ("polygon", sheet, OUTLINE),
        ("polygon", inset_convex(sheet, px), PAPER),
        ("polygon", fold, OUTLINE),
        ("polygon", inset_convex(fold, px), FOLD),
    ]
    line_height = max(round(0.06 * size), 1) / size
    text_lines = [(0.30, 0.68), (0.42, 0.68)] if small else [(0.30, 0.68), (0.42, 0.68), (0.54, 0.40)]
    for top, right in text_lines:
        top, left, right = round(top * size) / size, round(0.26 * size) / size, round(right * size) / size
        layers.append(("box", (left, top, right, top + line_height), INK))
    layers.append(("polygon", tag, TAG_EDGE))
    layers.append(("polygon", inset_convex(tag, px), TAG))
    if small:
        hole = (round(0.50 * size) + 0.5) / size, (round(0.75 * size) - 0.5) / size
        layers.append(("box", (hole[0] - px / 2, hole[1] - px / 2, hole[0] + px / 2, hole[1] + px / 2), HOLE))
    else:
        hole_r = 0.055
        layers.append(("disc", (0.50, 0.75, hole_r + px), TAG_EDGE))
        layers.append(("disc", (0.50, 0.75, hole_r), HOLE))
        # Two price stripes on the tag.
        for top in (0.66, 0.78):
            top = round(top * size) / size
            layers.append(("box", (0.62, top, 0.88, top + line_height), TAG_EDGE))
    return layers


def coverage_test(kind, geometry):
    """Whether a point lies inside one primitive."""
    if kind == "polygon":
        return lambda x, y: inside_polygon(geometry, x, y)
    if kind == "box":
        left, top, right, bottom = geometry
        return lambda x, y: left <= x < right and top <= y < bottom
    cx, cy, r = geometry
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r ** 2


def shapes(size):
    """The layers, bottom first, as (test, colour)."""
    return [(coverage_test(kind, geometry), colour) for kind, geometry, colour in primitives(size)]


def write_svg(path, size):
    """The artwork as drawn at the given size, as a scalable drawing."""
    def number(v):
        return ("%.4f" % (v * size)).rstrip("0").rstrip(".")

    def colour(c):
        return "#%02x%02x%02x" % c

    body = []
    for kind, geometry, c in primitives(size):
        if kind == "polygon":
            points = " ".join("%s,%s" % (number(x), number(y)) for x, y in geometry)
            body.append('  <polygon points="%s" fill="%s"/>' % (points, colour(c)))
        elif kind == "box":
            left, top, right, bottom = geometry
            body.append('  <rect x="%s" y="%s" width="%s" height="%s" fill="%s"/>'
                        % (number(left), number(top), number(right - left), number(bottom - top), colour(c)))
        else:
            cx, cy, r = geometry
            body.append('  <circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (number(cx), number(cy), number(r), colour(c)))
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n'
            '%s\n</svg>\n' % (size, size, size, size, "\n".join(body)))
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def render(size):
    """RGBA pixels, rows top to bottom, antialiased by supersampling."""
    layers = shapes(size)
    pixels = []
    n = SUPERSAMPLE
    for row in range(size):
        line = []
        for col in range(size):
            r = g = b = covered = 0
            for sy in range(n):
                for sx in range(n):
                    x = (col + (sx + 0.5) / n) / size
                    y = (row + (sy + 0.5) / n) / size
                    colour = None
                    for test, c in layers:
                        if test(x, y):
                            colour = c
                    if colour is not None:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        covered += 1
            if covered:
                line.append((r // covered, g // covered, b // covered, covered * 255 // (n * n)))
            else:
                line.append((0, 0, 0, 0))
        pixels.append(line)
    return pixels


def opaque(pixel):
    return pixel[3] >= 128


def median_cut(colours, count):
    """A palette of at most count colours for the given (colour, weight) pairs."""
    boxes = [list(colours)]
    while len(boxes) < count:
        best = None
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spans = [max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3)]
            span = max(spans)
            if best is None or span > best[0]:
                best = (span, i, spans.index(span))
        if best is None or best[0] == 0:
            break
        _, i, channel = best
        box = sorted(boxes.pop(i), key=lambda c: c[0][channel])
        total = sum(w for _, w in box)
        acc, cut = 0, 1
        for j, (_, w) in enumerate(box):
            acc += w
            if acc * 2 >= total:
                cut = min(max(j + 1, 1), len(box) - 1)
                break
        boxes += [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(w for _, w in box)
        palette.append(tuple(round(sum(c[k] * w for c, w in box) / total) for k in range(3)))
    return sorted(set(palette))


def nearest(palette, colour):
    return min(range(len(palette)), key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))


def quantise(pixels, depth):
    """(palette, indices) with index 0 the transparent entry; None for 24 bits."""
    if depth == 24:
        return None
    counts = {}
    for line in pixels:
        for p in line:
            if opaque(p):
                counts[p[:3]] = counts.get(p[:3], 0) + 1
    colours = median_cut(counts.items(), (1 << depth) - 1)
    palette = [(0, 0, 0)] + colours
    palette += [(0, 0, 0)] * ((1 << depth) - len(palette))
    lookup = {}
    indices = []
    for line in pixels:
        row = []
        for p in line:
            if not opaque(p):
                row.append(0)
                continue
            if p[:3] not in lookup:
                lookup[p[:3]] = 1 + nearest(colours, p[:3])
            row.append(lookup[p[:3]])
        indices.append(row)
    return palette, indices


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def pack_indices(row, depth):
    if depth == 8:
        return bytes(row)
    out = bytearray()
    for i in range(0, len(row), 2):
        high = row[i]
        low = row[i + 1] if i + 1 < len(row) else 0
        out.append((high << 4) | low)
    return bytes(out)


def write_png(path, pixels, depth, quantised):
    size = len(pixels)
    raw = bytearray()
    if depth == 24:
        # A colour the artwork never uses marks the transparent pixels.
        key = (255, 0, 255)
        for line in pixels:
            raw.append(0)
            for p in line:
                raw += bytes(p[:3] if opaque(p) else key)
        header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
        extra = png_chunk(b"tRNS", struct.pack(">HHH", *key))
    else:
        palette, indices = quantised
        for row in indices:
            raw.append(0)
            raw += pack_indices(row, depth)
        header = struct.pack(">IIBBBBB", size, size, depth, 3, 0, 0, 0)
        extra = png_chunk(b"PLTE", b"".join(bytes(c) for c in palette)) + png_chunk(b"tRNS", b"\x00")
    data = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + extra
    data += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def pad4(data):
    return data + b"\x00" * (-len(data) % 4)


def ico_image(pixels, depth, quantised):
    """One icon image: BITMAPINFOHEADER, palette, XOR bitmap, AND mask, rows bottom up."""
    size = len(pixels)
    colour_rows, mask_rows = [], []
    for r in range(size - 1, -1, -1):
        line = pixels[r]
        if depth == 32:
            # Straight alpha, as icons take it; the mask is for systems without alpha.
            colour_rows.append(b"".join(bytes((p[2], p[1], p[0], p[3])) for p in line))
        elif depth == 24:
            row = bytearray()
            for p in line:
                # Transparent pixels are black so the AND mask alone decides.
                row += bytes((p[2], p[1], p[0])) if opaque(p) else b"\x00\x00\x00"
            colour_rows.append(pad4(bytes(row)))
        else:
            colour_rows.append(pad4(pack_indices(quantised[1][r], depth)))
        mask = bytearray((size + 7) // 8)
        for c, p in enumerate(line):
            if not opaque(p):
                mask[c // 8] |= 0x80 >> (c % 8)
        mask_rows.append(pad4(bytes(mask)))
    colour = b"".join(colour_rows)
    mask = b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, depth, 0, len(colour) + len(mask), 0, 0, 0, 0)
    palette = b""
    if depth < 24:
        palette = b"".join(bytes((c[2], c[1], c[0], 0)) for c in quantised[0])
    return header + palette + colour + mask


def rgba_png(pixels):
    """A PNG with an alpha channel, as icon groups hold their 256-pixel image."""
    size = len(pixels)
    raw = bytearray()
    for line in pixels:
        raw.append(0)
        for p in line:
            raw += bytes(p)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + png_chunk(b"IEND", b""))


def write_ico(path, images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    body = b""
    for size, depth, data in images:
        colour_count = 16 if depth == 4 else 0
        # A width or height of 256 is written as 0.
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, colour_count, 0, 1, depth, len(data), offset)
        offset += len(data)
        body += data
    with open(path, "wb") as f:
        f.write(directory + body)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    images = [(LARGE_SIZE, ALPHA_DEPTH, rgba_png(render(LARGE_SIZE)))]
    for size in sorted(SIZES + SCALED_SIZES, reverse=True):
        pixels = render(size)
        if size in SIZES:
            for depth in DEPTHS:
                quantised = quantise(pixels, depth)
                write_png(os.path.join(here, "tarvex-%d-%dbit.png" % (size, depth)), pixels, depth, quantised)
                images.append((size, depth, ico_image(pixels, depth, quantised)))
        images.append((size, ALPHA_DEPTH, ico_image(pixels, ALPHA_DEPTH, None)))
    write_ico(os.path.join(here, "tarvex.ico"), images)
    write_svg(os.path.join(here, "tarvex.svg"), max(SIZES))


if __name__ == "__main__":
    main()
