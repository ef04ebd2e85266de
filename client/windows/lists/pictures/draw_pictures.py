#!/usr/bin/python3
"""Draws the list windows' button icons: Add (161), View (162), Edit (163)
and Delete (165), and the record windows' Next (167) and Previous (168), 16 x 16. Run it from this folder after a change; the PNG
files it writes are committed beside it. Needs only python3.
"""

import struct
import zlib

SIZE = 16
SCALE = 4  # samples per pixel each way, for smooth edges


def png(pixels):
    rows = b"".join(b"\0" + bytes(c for p in row for c in p) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def render(shapes):
    """shapes: (inside(x, y) -> bool, (r, g, b)) in order, later on top."""
    pixels = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SCALE):
                for sx in range(SCALE):
                    x = px + (sx + 0.5) / SCALE
                    y = py + (sy + 0.5) / SCALE
                    colour = None
                    for inside, rgb in shapes:
                        if inside(x, y):
                            colour = rgb
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SCALE * SCALE
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]),
                            round(acc[2] / acc[3]), round(255 * acc[3] / n)))
        pixels.append(row)
    return png(pixels)


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def band(x0, y0, x1, y1, w):
    """A stroke of width w from (x0, y0) to (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        qx, qy = x0 + t * dx, y0 + t * dy
        return (x - qx) ** 2 + (y - qy) ** 2 <= (w / 2) ** 2
    return inside


def add():
    dark, green = (20, 90, 30), (60, 170, 70)
    return render([
        (rect(5.5, 1.5, 10.5, 14.5), dark), (rect(1.5, 5.5, 14.5, 10.5), dark),
        (rect(6.5, 2.5, 9.5, 13.5), green), (rect(2.5, 6.5, 13.5, 9.5), green),
    ])


def view():
    # A magnifying glass over a sheet.
    return render([
        (rect(1.5, 1.5, 11.5, 13.5), (150, 150, 150)), (rect(2.5, 2.5, 10.5, 12.5), (255, 255, 255)),
        (rect(3.5, 4.5, 9.5, 5.2), (120, 140, 170)), (rect(3.5, 7, 9.5, 7.7), (120, 140, 170)),
        (circle(8.5, 8.5, 4.2), (200, 225, 245)), (ring(8.5, 8.5, 4.2, 1.4), (40, 60, 90)),
        (band(11.5, 11.5, 15, 15, 2.4), (40, 60, 90)),
    ])


def edit():
    # A pencil across a sheet.
    return render([
        (rect(1.5, 1.5, 11.5, 14.5), (150, 150, 150)), (rect(2.5, 2.5, 10.5, 13.5), (255, 255, 255)),
        (band(4, 12, 13.5, 2.5, 3.6), (120, 80, 20)), (band(4.6, 11.4, 13, 3, 2.2), (240, 190, 60)),
        (band(12.5, 3.5, 14, 2, 3.0), (230, 120, 130)), (band(3, 13, 4.2, 11.8, 1.6), (40, 40, 40)),
    ])


def delete():
    dark, red = (120, 10, 10), (215, 45, 40)
    return render([
        (band(3, 3, 13, 13, 4.2), dark), (band(13, 3, 3, 13, 4.2), dark),
        (band(3, 3, 13, 13, 2.6), red), (band(13, 3, 3, 13, 2.6), red),
    ])


def arrow(right):
    # A green arrow for the record windows' Next (right) and Previous (left).
    dark, green = (20, 90, 30), (60, 170, 70)

    def head(inset):
        def inside(x, y):
            x = x if right else SIZE - x
            return 8 + inset <= x <= 14.5 - inset * 1.5 and abs(y - 8) <= (14.5 - inset * 1.5 - x)
        return inside
    shaft = rect(1.5, 5.5, 9, 10.5) if right else rect(7, 5.5, 14.5, 10.5)
    inner = rect(2.5, 6.5, 9.5, 9.5) if right else rect(6.5, 6.5, 13.5, 9.5)
    return render([(shaft, dark), (head(0), dark), (inner, green), (head(1), green)])


if __name__ == "__main__":
    for number, draw in ((161, add), (162, view), (163, edit), (165, delete),
                         (167, lambda: arrow(True)), (168, lambda: arrow(False))):
        with open(f"icons/{number}.png", "wb") as out:
            out.write(draw())
