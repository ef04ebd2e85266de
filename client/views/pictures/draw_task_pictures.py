#!/usr/bin/python3
"""Draws the workbook's icons, 16 x 16: the workbook and task windows (409),
an open book with ruled lines; the issue assignment type (201), a small bug;
and the task type (202), a ticked box. Run it from this folder after a
change; the PNG files it writes are committed beside it. Uses the list
windows' drawing helpers.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../windows/lists/pictures"))
from draw_pictures import band, circle, rect, render  # noqa: E402

COVER, PAGE, LINE = (40, 90, 150), (250, 250, 240), (150, 160, 180)
BUG, LEGS = (190, 50, 40), (90, 30, 20)
BOX, TICK = (70, 90, 120), (20, 140, 40)


def workbook():
    return render([
        (rect(0.5, 2, 15.5, 15), COVER),
        (rect(1.5, 2.5, 7.5, 13.5), PAGE), (rect(8.5, 2.5, 14.5, 13.5), PAGE),
        (rect(2.5, 5, 6.5, 5.8), LINE), (rect(2.5, 8, 6.5, 8.8), LINE),
        (rect(2.5, 11, 6.5, 11.8), LINE), (rect(9.5, 5, 13.5, 5.8), LINE),
        (rect(9.5, 8, 13.5, 8.8), LINE), (rect(9.5, 11, 13.5, 11.8), LINE),
    ])


def assignment():
    return render([
        (band(2, 5, 14, 13, 1.2), LEGS), (band(14, 5, 2, 13, 1.2), LEGS),
        (band(1.5, 9, 14.5, 9, 1.2), LEGS),
        (circle(8, 4, 2.2), LEGS),
        (circle(8, 9.5, 4.2), BUG),
    ])


def task():
    return render([
        (rect(1.5, 2.5, 12.5, 14.5), BOX), (rect(3, 4, 11, 13), PAGE),
        (band(4, 8.5, 7, 12, 2), TICK), (band(7, 12, 14.5, 1.5, 2), TICK),
    ])


if __name__ == "__main__":
    os.makedirs("icons", exist_ok=True)
    for name, draw in (("409", workbook), ("201", assignment), ("202", task)):
        with open("icons/%s.png" % name, "wb") as out:
            out.write(draw())
