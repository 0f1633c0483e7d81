"""check_frame.py PICTURE WIDTH HEIGHT: the picture is WIDTH x HEIGHT and holds a frame whose
four sides are drawn along their whole length (the ink's bounding box, each side at least 99%
ink), touching the picture's left and right edges (an A3 landscape sheet at 4 : 3 widens in
y only)."""
import sys

from PIL import Image

name, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
picture = Image.open(name).convert("L")
failures = []
if picture.size != (width, height):
    failures.append(f"size {picture.size}, asked for {(width, height)}")
ink = picture.point(lambda v: 255 if v < 250 else 0)
box = ink.getbbox()
if box is None:
    failures.append("no ink")
else:
    left, top, right, bottom = box[0], box[1], box[2] - 1, box[3] - 1
    if left != 0 or right != picture.width - 1:
        failures.append(f"the frame spans columns {left} to {right}")
    pixels = ink.load()
    sides = {
        "top": [pixels[x, top] for x in range(left, right + 1)],
        "bottom": [pixels[x, bottom] for x in range(left, right + 1)],
        "left": [pixels[left, y] for y in range(top, bottom + 1)],
        "right": [pixels[right, y] for y in range(top, bottom + 1)],
    }
    for side, values in sides.items():
        share = sum(1 for v in values if v) / len(values)
        if share < 0.99:
            failures.append(f"{side} side {100 * share:.1f}% drawn")
for failure in failures:
    print(f"{name}: {failure}")
print(f"{name}: frame {'whole' if not failures else 'broken'}")
sys.exit(1 if failures else 0)
