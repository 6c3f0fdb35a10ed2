#!/usr/bin/env python3
"""The pictures of the named layouts, made from their PDF: the README's PNG images and the manual
page's text pictures, and the check that the copies in the source tree are what the build makes.

  layout_pictures.py text PGM TXT              the text picture of a page rasterised in grey
  layout_pictures.py check SOURCE BUILT NAME...   the committed pictures are the built ones
  layout_pictures.py update SOURCE BUILT NAME...  copy the built pictures into the source tree

SOURCE is the source tree, BUILT the folder the build makes NAME.png and NAME.txt in. The text
picture has a row for each staff, its line count at the end, the bar lines where the PDF has
them and a blank row between systems; it is read from the page the way a printer would see it,
so what the manual page shows is what the program rules."""
import filecmp
import os
import re
import shutil
import sys

COLUMNS = 49  # the text picture's width, bar lines included: 4 measures of 11
MAN_PAGE = "packaging/ledgra.1"
PICTURES = "packaging/layouts"


def read_pgm(path):
    with open(path, "rb") as file:
        data = file.read()
    fields = re.match(rb"P5\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    if not fields or int(fields.group(3)) != 255:
        sys.exit(f"{path}: not an 8-bit PGM image")
    width, height = int(fields.group(1)), int(fields.group(2))
    pixels = data[fields.end():fields.end() + width * height]
    if len(pixels) != width * height:
        sys.exit(f"{path}: the image is cut short")
    return width, height, pixels


def runs(flags):
    """(first, last) of each run of true values."""
    found, start = [], None
    for i, flag in enumerate(list(flags) + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            found.append((start, i - 1))
            start = None
    return found


def text_picture(pgm):
    width, height, pixels = read_pgm(pgm)

    def inked(x, y):
        return pixels[y * width + x] < 128

    # Bar lines are the columns with far more ink than those that only horizontal lines cross.
    column_ink = [sum(inked(x, y) for y in range(height)) for x in range(width)]
    lined = [x for x in range(width) if column_ink[x] > 0]
    if not lined:
        sys.exit(f"{pgm}: an empty page")
    left, right = lined[0], lined[-1]
    usual = sorted(column_ink[left:right + 1])[(right - left) // 2]
    threshold = usual + (max(column_ink) - usual) / 2
    bars = [(a + b) / 2 for a, b in runs(ink > threshold for ink in column_ink)]
    if len(bars) < 2:
        sys.exit(f"{pgm}: no bar lines to find the systems by")

    # The horizontal lines down the middle of the first measure, and the systems down the line at
    # their left end.
    middle = int((bars[0] + bars[1]) / 2)
    lines = [(a + b) / 2 for a, b in runs(inked(middle, y) for y in range(height))]
    systems = runs(inked(int(bars[0]), y) for y in range(height))

    places = [round((bar - left) / (right - left) * (COLUMNS - 1)) for bar in bars]
    row = "".join("|" if i in places else "=" for i in range(COLUMNS))
    picture = []
    for top, bottom in systems:
        inside = [y for y in lines if top - 1 <= y <= bottom + 1]
        if not inside:
            continue
        step = min((b - a for a, b in zip(inside, inside[1:])), default=0)
        staves = [[inside[0]]]
        for before, y in zip(inside, inside[1:]):
            if y - before > 1.5 * step:
                staves.append([])
            staves[-1].append(y)
        if picture:
            picture.append("")
        picture += [f"{row}  {len(staff)}" for staff in staves]
    return "\n".join(picture) + "\n"


def man_block(man, name):
    """The text picture of NAME in the manual page, and where it stands."""
    match = re.search(rf'^\.\\" picture {re.escape(name)} from its PDF\n(.*?)^\.\\" end of the picture\n',
                      man, re.MULTILINE | re.DOTALL)
    if not match:
        sys.exit(f"{MAN_PAGE} has no picture of {name}")
    return match


def main(argv):
    if len(argv) == 4 and argv[1] == "text":
        with open(argv[3], "w", encoding="utf-8") as out:
            out.write(text_picture(argv[2]))
        return 0
    if len(argv) < 5 or argv[1] not in ("check", "update"):
        sys.exit(__doc__)
    mode, source, built, names = argv[1], argv[2], argv[3], argv[4:]
    man_path = os.path.join(source, MAN_PAGE)
    with open(man_path, encoding="utf-8") as file:
        man = file.read()
    stale = []
    for name in names:
        picture = os.path.join(source, PICTURES, f"{name}.png")
        made = os.path.join(built, f"{name}.png")
        if not os.path.exists(picture) or not filecmp.cmp(picture, made, shallow=False):
            stale.append(picture)
            if mode == "update":
                shutil.copyfile(made, picture)
        with open(os.path.join(built, f"{name}.txt"), encoding="utf-8") as file:
            text = file.read()
        block = man_block(man, name)
        if block.group(1) != text:
            stale.append(f"{MAN_PAGE}: the picture of {name}")
            man = man[:block.start(1)] + text + man[block.end(1):]
    if mode == "update":
        with open(man_path, "w", encoding="utf-8") as file:
            file.write(man)
        for what in stale:
            print(f"updated {what}")
        return 0
    for what in stale:
        print(f"{what} is not what the build makes from the PDF", file=sys.stderr)
    if stale:
        print("cmake --build BUILD --target layout_pictures_update writes them anew", file=sys.stderr)
    return 1 if stale else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
