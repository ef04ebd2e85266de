#!/usr/bin/python3
"""Draws the security group icon (405), 16 x 16: two people side by side
under a shield's edge, the group's members sharing one set of rights. Run it
from this folder after a change; the PNG file it writes is committed beside
it. Uses the list windows' drawing helpers.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../windows/lists/pictures"))
from draw_pictures import circle, rect, render  # noqa: E402

BACK, FRONT, SHIELD = (90, 110, 150), (40, 70, 130), (200, 150, 40)


def group():
    return render([
        (rect(1, 1, 15, 2.2), SHIELD),
        (circle(10.5, 5.5, 2.4), BACK), (rect(7, 9, 14, 14.5), BACK),
        (circle(5.5, 6.5, 2.6), FRONT), (rect(1.5, 10, 9.5, 15.5), FRONT),
    ])


if __name__ == "__main__":
    os.makedirs("icons", exist_ok=True)
    with open("icons/405.png", "wb") as out:
        out.write(group())
