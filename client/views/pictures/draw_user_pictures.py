#!/usr/bin/python3
"""Draws the user icons, 16 x 16: the user window's one person (408), the
list's Promote (469: the person with a rising arrow, a local user made one of
all projects) and Retrieve Global User (470: the globe of the shared accounts
with an arrow down into this project). Run it from this folder after a
change; the PNG files it writes are committed beside it. Uses the list
windows' drawing helpers.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "../../windows/lists/pictures"))
from draw_pictures import band, circle, rect, render, ring  # noqa: E402

PERSON, SKIN = (40, 70, 130), (225, 180, 140)
GOLD, GREEN, GLOBE = (200, 150, 40), (40, 140, 60), (50, 110, 170)


def person(dx=0.0):
    return [
        (circle(7 + dx, 5, 3.2), PERSON), (circle(7 + dx, 5, 2.3), SKIN),
        (circle(7 + dx, 14.5, 5.5), PERSON), (rect(0, 15.6, 16, 16), None),
    ]


def shapes(items):
    # None marks a cut: nothing is drawn there.
    out = []
    for inside, rgb in items:
        if rgb is None:
            out = [((lambda i, cut: (lambda x, y: i(x, y) and not cut(x, y)))(i, inside), c)
                   for i, c in out]
        else:
            out.append((inside, rgb))
    return out


def user():
    return render(shapes(person(1)))


def promote():
    arrow = [(band(13, 10, 13, 2.5, 2), GOLD), (band(13, 1.8, 10.2, 5.2, 1.8), GOLD),
             (band(13, 1.8, 15.8, 5.2, 1.8), GOLD)]
    return render(shapes(person(-1.5)) + arrow)


def retrieve():
    globe = [(circle(7, 7, 6), (215, 232, 248)), (ring(7, 7, 6, 1.2), GLOBE),
             (band(1.5, 7, 12.5, 7, 1), GLOBE),
             (lambda x, y: abs(((x - 7) / 2.8) ** 2 + ((y - 7) / 6) ** 2 - 1) < 0.3, GLOBE)]
    arrow = [(band(13, 8, 13, 14.5, 2), GREEN), (band(13, 15.2, 10.2, 11.8, 1.8), GREEN),
             (band(13, 15.2, 15.8, 11.8, 1.8), GREEN)]
    return render(globe + arrow)


if __name__ == "__main__":
    os.makedirs("icons", exist_ok=True)
    for number, draw in ((408, user), (469, promote), (470, retrieve)):
        with open(f"icons/{number}.png", "wb") as out:
            out.write(draw())
