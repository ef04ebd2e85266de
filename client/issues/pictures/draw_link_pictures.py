#!/usr/bin/python3
"""Draws the Links page's mark of a broken link (530), 16 x 16: two chain
links apart with a red cut between them. Run it from this folder after a
change; the PNG file it writes is committed beside it. Uses the list
windows' drawing helpers.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../windows/lists/pictures"))
from draw_pictures import band, render, ring  # noqa: E402

STEEL, RED = (90, 95, 110), (200, 30, 30)


def broken_link():
    return render([
        (ring(4.5, 9.5, 3.2, 1.3), STEEL),
        (ring(11.5, 6.5, 3.2, 1.3), STEEL),
        (band(6.2, 2.0, 9.8, 14.0, 1.4), RED),
    ])


if __name__ == "__main__":
    with open("icons/530.png", "wb") as out:
        out.write(broken_link())
