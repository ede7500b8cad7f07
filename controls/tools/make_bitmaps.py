#!/usr/bin/env python3
"""Turns the text drawings of a bitmap source file into .bmp and .cur files and a resource script.

A source file holds blocks, each a header line and rows of palette letters, ended by "end":

    bitmap NAME        one bitmap, as drawn; NAME is a resource name or number
    icon NAME          a toolbox image drawn on a 16 x 16 grid: written at two sizes, NAME
                       (20 x 18) and NAME_BIG (36 x 34, scaled up with edge-keeping doubling),
                       and placed into the strips "TOOLBOX" and "TOOLBOX_BIG" in source order
    cursor NAME X Y    a 32 x 32 cursor with its hot spot; letters K black, W white, . clear
    winicon NAME       a 32 x 32 window icon in the 16 colours; "." is clear

Palette letters (16 colours; entry 8 is the button face, so a face shows through where "." is):
    K black   R dark red  G dark green  O olive  N navy  P purple  T teal  D dark gray
    . face    r red       g green       y yellow b blue  m magenta c cyan  W white

With --numbered, bitmaps are numbered from 1 in source order and a name table resource
("KOVNAMES", id 1, lines of "number name") names them; the README table is written with --list.
"""
import argparse
import os
import struct
import sys

PALETTE = [
    ("K", (0, 0, 0)), ("R", (128, 0, 0)), ("G", (0, 128, 0)), ("O", (128, 128, 0)),
    ("N", (0, 0, 128)), ("P", (128, 0, 128)), ("T", (0, 128, 128)), ("D", (128, 128, 128)),
    (".", (192, 192, 192)), ("r", (255, 0, 0)), ("g", (0, 255, 0)), ("y", (255, 255, 0)),
    ("b", (0, 0, 255)), ("m", (255, 0, 255)), ("c", (0, 255, 255)), ("W", (255, 255, 255)),
]
INDEX = {letter: i for i, (letter, _) in enumerate(PALETTE)}
FACE = INDEX["."]
SMALL = (20, 18)
BIG = (36, 34)


class SourceError(Exception):
    pass


def parse(path):
    """Reads the blocks of a source file as (kind, name, args, rows, line number)."""
    blocks = []
    with open(path, encoding="ascii") as f:
        lines = f.read().splitlines()
    i = 0
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        if not line or line.startswith("#"):
            continue
        words = line.split()
        if words[0] not in ("bitmap", "icon", "cursor", "winicon") or len(words) < 2:
            raise SourceError(f"{path}:{i}: expected bitmap, icon, cursor or winicon and a name")
        start = i
        rows = []
        while i < len(lines) and lines[i].strip() != "end":
            rows.append(lines[i].strip())
            i += 1
        if i == len(lines):
            raise SourceError(f"{path}:{start}: block without end")
        i += 1
        if not rows or any(len(r) != len(rows[0]) for r in rows):
            raise SourceError(f"{path}:{start}: rows of {words[1]} differ in length")
        for r in rows:
            for c in r:
                if c not in INDEX:
                    raise SourceError(f"{path}:{start}: unknown letter {c!r} in {words[1]}")
        blocks.append((words[0], words[1], words[2:], [[INDEX[c] for c in r] for r in rows], start))
    return blocks


def scale2x(pixels):
    """Doubles an image, keeping edges sharp: each pixel becomes four, each taking a neighbour's
    colour where two neighbours agree around that corner."""
    h, w = len(pixels), len(pixels[0])
    out = [[0] * (2 * w) for _ in range(2 * h)]
    for y in range(h):
        for x in range(w):
            p = pixels[y][x]
            a = pixels[y - 1][x] if y > 0 else p
            b = pixels[y][x + 1] if x + 1 < w else p
            c = pixels[y][x - 1] if x > 0 else p
            d = pixels[y + 1][x] if y + 1 < h else p
            e0 = a if c == a and c != d and a != b else p
            e1 = b if a == b and a != c and b != d else p
            e2 = c if d == c and d != b and c != a else p
            e3 = d if b == d and b != a and d != c else p
            out[2 * y][2 * x], out[2 * y][2 * x + 1] = e0, e1
            out[2 * y + 1][2 * x], out[2 * y + 1][2 * x + 1] = e2, e3
    return out


def centred(pixels, size):
    """The image centred on a face-coloured canvas of the given size."""
    w, h = size
    ih, iw = len(pixels), len(pixels[0])
    ox, oy = (w - iw) // 2, (h - ih) // 2
    canvas = [[FACE] * w for _ in range(h)]
    for y in range(ih):
        canvas[oy + y][ox:ox + iw] = pixels[y]
    return canvas


def side_by_side(images):
    h = len(images[0])
    return [sum((img[y] for img in images), []) for y in range(h)]


def bmp_bytes(pixels):
    """A 16-colour device-independent bitmap file, rows bottom-up, padded to 4 bytes."""
    h, w = len(pixels), len(pixels[0])
    stride = ((w + 7) // 8) * 4
    data = bytearray()
    for row in reversed(pixels):
        line = bytearray(stride)
        for x, v in enumerate(row):
            line[x // 2] |= v << (4 if x % 2 == 0 else 0)
        data += line
    palette = b"".join(bytes((b, g, r, 0)) for _, (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 4, 0, len(data), 2835, 2835, 16, 16)
    offset = 14 + len(header) + len(palette)
    return b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset) + header + palette + data


def cur_bytes(pixels, hot_x, hot_y):
    """A monochrome 32 x 32 cursor file: white where W, black where K, clear where '.'."""
    h, w = len(pixels), len(pixels[0])
    if (w, h) != (32, 32):
        raise SourceError("a cursor is 32 x 32")
    xor, mask = bytearray(), bytearray()
    for row in reversed(pixels):
        xbits = mbits = 0
        for v in row:
            xbits = (xbits << 1) | (1 if v == INDEX["W"] else 0)
            mbits = (mbits << 1) | (1 if v == FACE else 0)
        xor += xbits.to_bytes(4, "big")
        mask += mbits.to_bytes(4, "big")
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(xor) + len(mask), 0, 0, 2, 2)
    body = header + bytes((0, 0, 0, 0, 255, 255, 255, 0)) + bytes(xor) + bytes(mask)
    return struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", 32, 32, 0, 0, hot_x, hot_y,
                                                      len(body), 22) + body


def ico_bytes(pixels):
    """A 16-colour 32 x 32 icon file: the colours, and the mask clear where '.'."""
    h, w = len(pixels), len(pixels[0])
    if (w, h) != (32, 32):
        raise SourceError("a window icon is 32 x 32")
    colours, mask = bytearray(), bytearray()
    for row in reversed(pixels):
        line = bytearray(16)
        bits = 0
        for x, v in enumerate(row):
            clear = v == FACE
            line[x // 2] |= (0 if clear else v) << (4 if x % 2 == 0 else 0)
            bits = (bits << 1) | (1 if clear else 0)
        colours += line
        mask += bits.to_bytes(4, "big")
    palette = b"".join(bytes((b, g, r, 0)) for _, (r, g, b) in PALETTE)
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 4, 0, len(colours) + len(mask), 0, 0, 16,
                         0)
    body = header + palette + bytes(colours) + bytes(mask)
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 32, 32, 16, 0, 1, 4, len(body),
                                                      22) + body


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("source")
    ap.add_argument("--dir", required=True, help="folder for the image files")
    ap.add_argument("--rc", required=True, help="resource script to write")
    ap.add_argument("--numbered", action="store_true")
    ap.add_argument("--list", help="Markdown table of the numbered bitmaps to write")
    args = ap.parse_args()
    try:
        blocks = parse(args.source)
    except SourceError as e:
        print(e, file=sys.stderr)
        return 1
    os.makedirs(args.dir, exist_ok=True)

    images = []  # (resource name, pixels, kind, description)
    small_icons, big_icons, cursors, window_icons = [], [], [], []
    for kind, name, extra, pixels, line in blocks:
        if kind == "bitmap":
            images.append((name, pixels))
        elif kind == "icon":
            if (len(pixels[0]), len(pixels)) != (16, 16):
                print(f"{args.source}:{line}: icon {name} is not 16 x 16", file=sys.stderr)
                return 1
            small = centred(pixels, SMALL)
            big = centred(scale2x(pixels), BIG)
            images.append((name, small))
            images.append((name + "_BIG", big))
            small_icons.append(small)
            big_icons.append(big)
        elif kind == "winicon":
            window_icons.append((name, pixels))
        else:
            if len(extra) != 2:
                print(f"{args.source}:{line}: cursor {name} needs its hot spot", file=sys.stderr)
                return 1
            cursors.append((name, pixels, int(extra[0]), int(extra[1])))
    if small_icons:
        images.append(("TOOLBOX", side_by_side(small_icons)))
        images.append(("TOOLBOX_BIG", side_by_side(big_icons)))

    rc = ["// Written by make_bitmaps.py from " + os.path.basename(args.source) + "."]
    table = []
    for number, (name, pixels) in enumerate(images, start=1):
        file_name = name.lower() + ".bmp"
        with open(os.path.join(args.dir, file_name), "wb") as f:
            f.write(bmp_bytes(pixels))
        resource = str(number) if args.numbered else name
        path = os.path.join(args.dir, file_name).replace("\\", "/")
        rc.append(f'{resource} BITMAP "{path}"')
        table.append((number, name, len(pixels[0]), len(pixels)))
    for name, pixels, hx, hy in cursors:
        file_name = name.lower() + ".cur"
        with open(os.path.join(args.dir, file_name), "wb") as f:
            f.write(cur_bytes(pixels, hx, hy))
        rc.append(f'{name} CURSOR "{os.path.join(args.dir, file_name)}"')
    for name, pixels in window_icons:
        file_name = name.lower() + ".ico"
        with open(os.path.join(args.dir, file_name), "wb") as f:
            f.write(ico_bytes(pixels))
        path = os.path.join(args.dir, file_name).replace("\\", "/")
        # windres reads a name that starts with a digit only when quoted, and joins a quoted
        # name to a string just before it: such an icon must come first, or after a keyword.
        rc.append(f'"{name}" ICON "{path}"' if name[0].isdigit() else f'{name} ICON "{path}"')
    if args.numbered:
        names_file = os.path.join(args.dir, "names.txt")
        with open(names_file, "w", encoding="ascii", newline="\n") as f:
            for number, name, _, _ in table:
                f.write(f"{number} {name}\n")
        rc.append(f'1 KOVNAMES "{names_file}"')
    with open(args.rc, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(rc) + "\n")
    if args.list:
        with open(args.list, "w", encoding="ascii", newline="\n") as f:
            f.write("| Number | Name | Size |\n|---|---|---|\n")
            for number, name, w, h in table:
                f.write(f"| {number} | `{name}` | {w} x {h} |\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
