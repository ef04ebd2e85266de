#!/usr/bin/python3
"""Draws the Detail page's icons, 16 x 16: its inner pages found by (171, a
person), test configuration (172, a screen) and reproduced (173, a circular
arrow), and the buttons Configure Version (318, a tag) and Find Customer
(319, a magnifier). Run it from this folder after a change; the PNG files it
writes are committed beside it. Uses the list windows' drawing helpers.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../windows/lists/pictures"))
from draw_pictures import band, circle, rect, render, ring  # noqa: E402

INK, SKIN, BLUE, GREEN = (60, 70, 90), (235, 195, 160), (70, 120, 200), (60, 150, 80)


def person():
    return render([
        (circle(8, 8.5 + 6, 6), BLUE),
        (circle(8, 5.5, 3.2), SKIN),
        (ring(8, 5.5, 3.2, 0.8), INK),
    ])


def screen():
    return render([
        (rect(1.5, 2.5, 14.5, 11.5), INK), (rect(2.5, 3.5, 13.5, 10.5), (170, 210, 240)),
        (rect(7, 11.5, 9, 13.5), INK), (rect(4.5, 13.5, 11.5, 14.5), INK),
    ])


def again():
    return render([
        (lambda x, y: ring(8, 8, 6, 1.8)(x, y) and not (x > 8 and y < 8), GREEN),
        (band(14, 8, 11.5, 4.5, 1.8), GREEN), (band(14, 8, 16, 4.5, 1.8), GREEN),
    ])


def tag():
    return render([
        (band(3, 13, 11, 5, 5.5), (230, 180, 60)),
        (circle(11, 5, 1.2), (255, 255, 255)), (ring(11, 5, 1.2, 0.5), INK),
    ])


def magnifier():
    return render([
        (ring(6.5, 6.5, 5, 1.6), INK), (circle(6.5, 6.5, 3.4), (200, 225, 250)),
        (band(10, 10, 14.5, 14.5, 2.6), INK),
    ])


if __name__ == "__main__":
    for number, draw in ((171, person), (172, screen), (173, again), (318, tag),
                         (319, magnifier)):
        with open(f"icons/{number}.png", "wb") as out:
            out.write(draw())
