#!/usr/bin/env python3
"""Writes a PNG of the screen with the open popup menus drawn in: the display's root dump does
not show the popup windows Wine opens for menus, so each is dumped on its own and laid over it.

usage: menu_shot.py XWD2PNG ROOT.xwd OUT.png WIDTH HEIGHT [POPUP.xwd X Y]...
"""
import importlib.machinery
import sys


def main():
    if len(sys.argv) < 6 or (len(sys.argv) - 6) % 3:
        raise SystemExit(__doc__)
    tool = importlib.machinery.SourceFileLoader("xwd2png", sys.argv[1]).load_module()
    width, height, rows = tool.read_xwd(sys.argv[2])
    rows = [bytearray(r) for r in rows]
    for i in range(6, len(sys.argv), 3):
        pw, ph, prow = tool.read_xwd(sys.argv[i])
        x, y = int(sys.argv[i + 1]), int(sys.argv[i + 2])
        for dy in range(ph):
            if 0 <= y + dy < height:
                w = min(pw, width - x)
                if w > 0 and x >= 0:
                    rows[y + dy][x * 3:(x + w) * 3] = prow[dy][:w * 3]
    w, h = min(int(sys.argv[4]), width), min(int(sys.argv[5]), height)
    tool.write_png(sys.argv[3], w, h, [bytes(r[:w * 3]) for r in rows[:h]])


if __name__ == "__main__":
    main()
