#!/usr/bin/python3
"""Draws the pictures of the logon windows: the banner (bitmap 103) and the
lock icon (icon 166); the new-assignment tray icons (243, and 244 for
its blink); the save icon of the text previews' "Save As..." (200); and the
report window's icon (406), a page with a bar chart. Run it from this folder
after a change; the PNG files it writes are committed beside it. Needs python3-pil and fonts-dejavu-core.
"""

from PIL import Image, ImageDraw, ImageFont

SCALE = 4  # drawn larger, then reduced, for smooth edges
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def reduced(image, size):
    return image.resize(size, Image.LANCZOS)


def banner():
    width, height = 300 * SCALE, 60 * SCALE
    image = Image.new("RGB", (width, height))
    draw = ImageDraw.Draw(image)
    # A calm blue, lighter towards the right.
    left, right = (31, 72, 104), (58, 112, 150)
    for x in range(width):
        t = x / (width - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(left, right))
        draw.line([(x, 0), (x, height)], fill=colour)
    # A mark of three stacked bars, like a list of issues.
    mark_x, mark_y = 16 * SCALE, 14 * SCALE
    for i, length in enumerate((26, 20, 14)):
        top = mark_y + i * 12 * SCALE
        draw.rounded_rectangle(
            [mark_x, top, mark_x + length * SCALE, top + 7 * SCALE],
            radius=3 * SCALE,
            fill=(236, 244, 250) if i == 0 else (170, 205, 228),
        )
    name = ImageFont.truetype(BOLD, 30 * SCALE)
    draw.text((54 * SCALE, 9 * SCALE), "Nimbra", font=name, fill=(255, 255, 255))
    tagline = ImageFont.truetype(FONT, 9 * SCALE)
    draw.text((56 * SCALE, 44 * SCALE), "Issue tracking", font=tagline, fill=(196, 220, 236))
    return reduced(image, (300, 60))


def lock():
    size = 32 * SCALE
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    s = SCALE
    # The shackle, then the body over its feet.
    draw.rounded_rectangle([9 * s, 3 * s, 23 * s, 21 * s], radius=7 * s, outline=(96, 104, 112),
                           width=3 * s)
    draw.rounded_rectangle([5 * s, 14 * s, 27 * s, 30 * s], radius=3 * s, fill=(214, 162, 46),
                           outline=(150, 108, 20), width=1 * s)
    draw.rectangle([6 * s, 15 * s, 26 * s, 17 * s], fill=(236, 196, 92))
    # The keyhole.
    draw.ellipse([14 * s, 19 * s, 18 * s, 23 * s], fill=(70, 50, 10))
    draw.polygon([(15 * s, 22 * s), (17 * s, 22 * s), (17.5 * s, 27 * s), (14.5 * s, 27 * s)],
                 fill=(70, 50, 10))
    return reduced(image, (32, 32))


def bug(body):
    size = 16 * SCALE
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    s = SCALE
    # Three pairs of legs, the body over them, the head.
    for leg in range(3):
        y = (6.5 + leg * 2.5) * s
        draw.line([(2 * s, y), (13.5 * s, y)], fill=(0, 0, 0), width=s)
    draw.ellipse([4 * s, 4 * s, 12 * s, 14 * s], fill=body, outline=(0, 0, 0), width=s)
    draw.ellipse([5.5 * s, 1.5 * s, 10.5 * s, 5.5 * s], fill=(0, 0, 0))
    return reduced(image, (16, 16))


def disk():
    size = 16 * SCALE
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    s = SCALE
    # A diskette: the body, its shutter at the top, the label below.
    draw.rounded_rectangle([1 * s, 1 * s, 15 * s, 15 * s], radius=1 * s, fill=(52, 92, 150),
                           outline=(28, 52, 90), width=s)
    draw.rectangle([4 * s, 1 * s, 12 * s, 6 * s], fill=(200, 206, 214))
    draw.rectangle([9 * s, 2 * s, 11 * s, 5 * s], fill=(52, 92, 150))
    draw.rectangle([3 * s, 9 * s, 13 * s, 15 * s], fill=(246, 246, 240))
    return reduced(image, (16, 16))


def report_page():
    size = 16 * SCALE
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    s = SCALE
    # A sheet with a folded corner, a title line and three bars.
    draw.polygon([(2 * s, 1 * s), (11 * s, 1 * s), (14 * s, 4 * s), (14 * s, 15 * s),
                  (2 * s, 15 * s)], fill=(250, 250, 246), outline=(90, 96, 110))
    draw.polygon([(11 * s, 1 * s), (11 * s, 4 * s), (14 * s, 4 * s)], fill=(200, 206, 214),
                 outline=(90, 96, 110))
    draw.rectangle([4 * s, 3 * s, 9 * s, 4 * s], fill=(52, 92, 150))
    for i, (height, colour) in enumerate(((4, (58, 112, 150)), (7, (214, 162, 46)),
                                          (5, (200, 40, 40)))):
        left = (4 + i * 3.2) * s
        draw.rectangle([left, (13 - height) * s, left + 2.2 * s, 13 * s], fill=colour)
    return reduced(image, (16, 16))


if __name__ == "__main__":
    banner().save("bitmaps/103.png", optimize=True)
    lock().save("icons/166.png", optimize=True)
    bug((200, 40, 40)).save("icons/243.png", optimize=True)
    bug((250, 210, 40)).save("icons/244.png", optimize=True)
    disk().save("icons/200.png", optimize=True)
    report_page().save("icons/406.png", optimize=True)
