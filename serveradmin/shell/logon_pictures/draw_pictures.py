#!/usr/bin/python3
"""Draws the banner of the administration program's logon dialog (bitmap
188). Run it from this folder after a change; the PNG file it writes is
committed beside it. Needs python3-pil and fonts-dejavu-core.
"""

from PIL import Image, ImageDraw, ImageFont

SCALE = 4  # drawn larger, then reduced, for smooth edges
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def banner():
    width, height = 344 * SCALE, 52 * SCALE
    image = Image.new("RGB", (width, height))
    draw = ImageDraw.Draw(image)
    # A slate blue darker than the client's, lighter towards the right.
    left, right = (28, 52, 76), (54, 92, 124)
    for x in range(width):
        t = x / (width - 1)
        colour = tuple(round(a + (b - a) * t) for a, b in zip(left, right))
        draw.line([(x, 0), (x, height)], fill=colour)
    s = SCALE
    # A server: three stacked units, each with its lamp.
    for i in range(3):
        top = (9 + i * 12) * s
        draw.rounded_rectangle([16 * s, top, 44 * s, top + 9 * s], radius=2 * s,
                               fill=(226, 236, 244) if i == 0 else (168, 196, 218))
        draw.ellipse([38 * s, top + 3 * s, 41 * s, top + 6 * s],
                     fill=(96, 200, 120) if i == 0 else (60, 90, 116))
        draw.rectangle([20 * s, top + 4 * s, 32 * s, top + 5 * s], fill=(60, 90, 116))
    name = ImageFont.truetype(BOLD, 26 * SCALE)
    draw.text((56 * s, 5 * s), "Nimbra", font=name, fill=(255, 255, 255))
    tagline = ImageFont.truetype(FONT, 9 * SCALE)
    draw.text((58 * s, 36 * s), "Server administration", font=tagline, fill=(196, 220, 236))
    return image.resize((344, 52), Image.LANCZOS)


if __name__ == "__main__":
    banner().save("bitmaps/188.png", optimize=True)
