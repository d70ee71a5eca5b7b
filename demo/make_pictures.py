#!/usr/bin/env python3
"""Draws the demo's pictures (title.png, press.png, sprites.png, tiles.png, clouds.png, msgwin.png,
msgbox.png, cursor.png) into this folder.

The PNGs are kept in the tree; run this only to change them. Black (0, 0, 0) is the colour key: the
demo's scenes key on black, so every picture that is drawn keyed has a black background.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# A 5 x 7 block font for the few letters the pictures need.
FONT = {
    'A': ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    'C': ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    'D': ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    'E': ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    'K': ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    'M': ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    'O': ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    'P': ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    'R': ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    'S': ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    'T': ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    'V': ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    ' ': ["00000"] * 7,
}


def write_png(name, w, h, pixels):
    raw = b''.join(b'\x00' + bytes(c for px in pixels[y * w:(y + 1) * w] for c in px) for y in range(h))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(png)


def text(pixels, w, x0, y0, s, scale, color):
    for i, ch in enumerate(s):
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == '1':
                    for dy in range(scale):
                        for dx in range(scale):
                            x = x0 + (i * 6 + col) * scale + dx
                            y = y0 + row * scale + dy
                            pixels[y * w + x] = color


def title():
    w, h = 320, 240
    px = []
    for y in range(h):
        for x in range(w):
            # A night-blue gradient with a soft sun low in the middle.
            d = math.hypot(x - 160, y - 170)
            glow = max(0.0, 1.0 - d / 120.0)
            px.append((int(20 + 200 * glow), int(24 + 90 * glow + y * 0.2), int(70 + 60 * (1 - y / h))))
    for x in range(w):  # horizon
        for y in range(196, 240):
            px[y * w + x] = (16, 40 + (y - 196), 24)
    text(px, w, 40, 60, "TOVEK DEMO", 4, (255, 236, 160))
    write_png('title.png', w, h, px)


def press():
    w, h = 128, 16
    px = [(0, 0, 0)] * (w * h)
    text(px, w, 1, 1, "PRESS SPACE", 2, (255, 255, 255))
    write_png('press.png', w, h, px)


def sprites():
    # Four 32 x 32 cells: a red ball, a yellow star, a cyan diamond, a green ring.
    w, h = 128, 32
    px = [(0, 0, 0)] * (w * h)
    for y in range(32):
        for x in range(32):
            dx, dy = x - 15.5, y - 15.5
            r = math.hypot(dx, dy)
            if r < 14:
                shade = 1.0 - 0.5 * r / 14
                px[y * w + x] = (int(255 * shade), int(60 * shade), int(40 * shade))
            a = math.atan2(dy, dx)
            if r < 6 + 8 * abs(math.cos(2.5 * a)):
                px[y * w + 32 + x] = (255, 220, 40)
            if abs(dx) + abs(dy) < 14:
                px[y * w + 64 + x] = (40, 220, 255)
            if 9 < r < 14:
                px[y * w + 96 + x] = (80, 255, 120)
    write_png('sprites.png', w, h, px)


def tiles():
    # Five 16 x 16 tiles: none (cell value 0 draws nothing), sky, cloud, brick, grass.
    w, h = 80, 16
    px = [(0, 0, 0)] * (w * h)
    for y in range(16):
        for x in range(16):
            px[y * w + 16 + x] = (60, 110, 200)
            cloud = math.hypot(x - 8, (y - 9) * 1.6) < 7
            px[y * w + 32 + x] = (235, 240, 250) if cloud else (60, 110, 200)
            mortar = y % 8 == 0 or (x + (8 if (y // 8) % 2 else 0)) % 16 == 0
            px[y * w + 48 + x] = (90, 60, 50) if mortar else (170, 80, 50)
            px[y * w + 64 + x] = (40, 150 + (x * 7 + y * 3) % 40, 50) if y > 2 else (90, 200, 90)
    write_png('tiles.png', w, h, px)


def clouds():
    # Two 32 x 32 tiles: none, and a puffy cloud shaded grey toward its base, on the black key.
    w, h = 64, 32
    px = [(0, 0, 0)] * (w * h)
    puffs = [(10, 18, 8), (20, 14, 10), (26, 20, 5), (6, 22, 5)]
    for y in range(32):
        for x in range(32):
            if any(math.hypot(x - cx, y - cy) < r for cx, cy, r in puffs) and y < 26:
                shade = int(250 - 70 * max(0, y - 12) / 14)
                px[y * w + 32 + x] = (shade, shade, min(255, shade + 8))
    write_png('clouds.png', w, h, px)


def message():
    # The dialogue window: its image, black (the message window clears and fills it), and the box that
    # shows behind the text, a dark blue panel with a light frame; and the choice cursor.
    w, h = 300, 76
    write_png('msgwin.png', w, h, [(0, 0, 0)] * (w * h))
    px = []
    for y in range(h):
        for x in range(w):
            edge = min(x, y, w - 1 - x, h - 1 - y)
            if edge < 2:
                px.append((200, 210, 255))
            elif edge < 3:
                px.append((40, 48, 120))
            else:
                px.append((16, 24 + y // 4, 72 + y // 3))
    write_png('msgbox.png', w, h, px)
    cw, ch = 12, 16
    cur = [(0, 0, 0)] * (cw * ch)
    for y in range(2, 14):
        for x in range(1, 11):
            if abs(y - 8) * 10 <= (10 - x) * 6:
                cur[y * cw + x] = (255, 230, 60)
    write_png('cursor.png', cw, ch, cur)


if __name__ == '__main__':
    title()
    press()
    sprites()
    tiles()
    clouds()
    message()
