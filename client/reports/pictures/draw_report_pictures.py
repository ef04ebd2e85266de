#!/usr/bin/python3
"""Draws the Report Stylesheet Error dialog's icon (387), 32 x 32: a style
sheet page with angle brackets and a warning triangle over its corner; and
the report list's Print Report (169, a printer with a report page) and
Preview Report (170, a chart page under a magnifying glass), 16 x 16. Run
it from this folder after a change; the PNG files it writes are committed
beside it. Uses the list windows' drawing helpers; needs only python3.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../windows/lists/pictures"))
import draw_pictures  # noqa: E402
from draw_pictures import band, circle, rect, render, ring  # noqa: E402

draw_pictures.SIZE = 32

PAPER, EDGE, FOLD = (250, 250, 246), (90, 96, 110), (200, 206, 214)
BLUE, AMBER, AMBER_EDGE, INK = (52, 92, 150), (240, 190, 40), (160, 110, 10), (40, 30, 10)


def page(x, y):
    # A sheet with its top-right corner folded.
    return 3 <= x <= 22 and 2 <= y <= 29 and (x - 16) <= (y - 2)


def page_inner(x, y):
    return 4 <= x <= 21 and 3 <= y <= 28 and (x - 16) <= (y - 2) - 1.4


def fold(x, y):
    return 16 <= x <= 22 and 2 <= y <= 8 and (x - 16) >= (y - 2) - 0.2


def triangle(cx, top, bottom, inset=0.0):
    half = (bottom - top) * 0.58

    def inside(x, y):
        if y < top + inset * 2 or y > bottom - inset:
            return False
        reach = (y - top) / (bottom - top) * half - inset
        return abs(x - cx) <= reach
    return inside


def stylesheet_error():
    return render([
        (page, EDGE),
        (page_inner, PAPER),
        (fold, FOLD),
        # "</>" on the page.
        (band(6.5, 11.5, 9.5, 8.5, 1.3), BLUE),
        (band(6.5, 11.5, 9.5, 14.5, 1.3), BLUE),
        (band(13.5, 8, 11, 15, 1.3), BLUE),
        (band(15, 8.5, 18, 11.5, 1.3), BLUE),
        (band(15, 14.5, 18, 11.5, 1.3), BLUE),
        (rect(6, 19, 15, 20), FOLD),
        (rect(6, 23, 12, 24), FOLD),
        # The warning over the bottom-right corner.
        (triangle(23, 14, 31), AMBER_EDGE),
        (triangle(23, 14, 31, 1.2), AMBER),
        (rect(22.1, 19.5, 23.9, 26), INK),
        (circle(23, 28.3, 1.1), INK),
    ])


GREY, WHITE, DARK = (150, 150, 150), (255, 255, 255), (60, 64, 72)
BAR_RED, BAR_GREEN = (200, 60, 50), (60, 150, 70)


def print_report():
    # The page comes out of the printer's top; the tray lies in front.
    return render([
        (rect(4.5, 0.5, 11.5, 8), GREY),
        (rect(5.5, 1.5, 10.5, 8), WHITE),
        (rect(6.5, 3, 9.5, 3.7), BLUE),
        (rect(6.5, 5, 9.5, 5.7), BLUE),
        (rect(0.5, 7, 15.5, 13), DARK),
        (rect(1.5, 8, 14.5, 12), (120, 126, 138)),
        (rect(12, 9, 13.5, 10), (120, 220, 90)),
        (rect(3.5, 11, 12.5, 15.5), GREY),
        (rect(4.5, 12, 11.5, 15.5), WHITE),
    ])


def preview_report():
    # A page with two bars, looked at through a glass.
    return render([
        (rect(0.5, 0.5, 10.5, 13.5), GREY),
        (rect(1.5, 1.5, 9.5, 12.5), WHITE),
        (rect(2.5, 6, 4, 11.5), BAR_RED),
        (rect(5, 3, 6.5, 11.5), BLUE),
        (rect(7.5, 8, 9, 11.5), BAR_GREEN),
        (circle(10, 10, 3.6), (200, 225, 245)),
        (ring(10, 10, 3.6, 1.3), (40, 60, 90)),
        (band(12.5, 12.5, 15.5, 15.5, 2.2), (40, 60, 90)),
    ])


if __name__ == "__main__":
    with open("icons/387.png", "wb") as out:
        out.write(stylesheet_error())
    draw_pictures.SIZE = 16
    for number, draw in ((169, print_report), (170, preview_report)):
        with open(f"icons/{number}.png", "wb") as out:
            out.write(draw())
