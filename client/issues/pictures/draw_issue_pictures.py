#!/usr/bin/python3
"""Draws the issue window's attachment icons, 16 x 16: the paper clip of an
event with attachments and of the empty attachments page (174), the clip
on a sheet of a page that lists attachments (302), and the event dialog's
Attachments tab bitmap, the clip on two stacked sheets (451). Run it from this folder
after a change; the PNG files it writes are committed beside it. Uses the
list windows' drawing helpers.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../windows/lists/pictures"))
from draw_pictures import band, rect, render, ring  # noqa: E402

STEEL, LIGHT = (70, 80, 100), (150, 160, 185)


def clip_shapes(dx=0.0):
    """A paper clip: two nested loops joined by straight wires."""
    return [
        (ring(8 + dx, 4.5, 3.2, 1.3), STEEL),
        (rect(4.8 + dx, 4.5, 6.1 + dx, 12), STEEL),
        (rect(9.9 + dx, 4.5, 11.2 + dx, 10.5), STEEL),
        (ring(8.5 + dx, 12, 2.4, 1.2), STEEL),
        (rect(6.7 + dx, 7, 7.9 + dx, 12), STEEL),
        (band(6.7 + dx, 4.5, 9.3 + dx, 4.5, 0.6), LIGHT),
    ]


def clip():
    return render(clip_shapes())


def clip_on_sheet():
    return render([
        (rect(1.5, 2.5, 11.5, 15.5), (150, 150, 150)), (rect(2.5, 3.5, 10.5, 14.5), (255, 255, 255)),
        (rect(3.5, 6.5, 8.5, 7.2), (120, 140, 170)), (rect(3.5, 9, 8.5, 9.7), (120, 140, 170)),
        (rect(3.5, 11.5, 8.5, 12.2), (120, 140, 170)),
    ] + clip_shapes(dx=3.5))


def clip_on_sheets():
    grey, white, line = (150, 150, 150), (255, 255, 255), (120, 140, 170)
    return render([
        (rect(0.5, 1.5, 9.5, 13.5), grey), (rect(1.5, 2.5, 8.5, 12.5), white),
        (rect(2.5, 3.5, 11.5, 15.5), grey), (rect(3.5, 4.5, 10.5, 14.5), white),
        (rect(4.5, 7.5, 7.5, 8.2), line), (rect(4.5, 10, 7.5, 10.7), line),
        (rect(4.5, 12.5, 7.5, 13.2), line),
    ] + clip_shapes(dx=3.5))


if __name__ == "__main__":
    for folder, number, draw in (("icons", 174, clip), ("icons", 302, clip_on_sheet),
                                 ("bitmaps", 451, clip_on_sheets)):
        os.makedirs(folder, exist_ok=True)
        with open(f"{folder}/{number}.png", "wb") as out:
            out.write(draw())
