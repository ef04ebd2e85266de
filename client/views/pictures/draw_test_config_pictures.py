#!/usr/bin/python3
"""Draws the test configuration icon (407), 16 x 16: a monitor on its stand
beside a tower case, the computer a configuration describes. Run it from
this folder after a change; the PNG file it writes is committed beside it.
Uses the list windows' drawing helpers.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../windows/lists/pictures"))
from draw_pictures import rect, render  # noqa: E402

CASE, SCREEN, GLASS, LIGHT = (70, 80, 100), (40, 60, 110), (120, 180, 230), (90, 200, 90)


def test_config():
    return render([
        (rect(0.5, 2, 10.5, 10), SCREEN), (rect(1.5, 3, 9.5, 9), GLASS),
        (rect(4.5, 10, 6.5, 12.5), SCREEN), (rect(2.5, 12.5, 8.5, 14), SCREEN),
        (rect(11.5, 3, 15.5, 15), CASE), (rect(12.5, 4.5, 14.5, 5.5), GLASS),
        (rect(12.5, 12, 13.5, 13), LIGHT),
    ])


if __name__ == "__main__":
    os.makedirs("icons", exist_ok=True)
    with open("icons/407.png", "wb") as out:
        out.write(test_config())
