"""Compares a picture (any format Pillow reads) with a reference PNG, pixel for pixel.

compare_picture.py PICTURE REFERENCE.png      exit 0 when equal, 1 (saying where) when not
compare_picture.py --update PICTURE REF.png   writes PICTURE as the new reference
"""
import sys

from PIL import Image


def main(argv):
    update = argv[:1] == ["--update"]
    if update:
        argv = argv[1:]
    picture, reference = argv
    actual = Image.open(picture).convert("RGB")
    if update:
        actual.save(reference, optimize=True)
        return 0
    expected = Image.open(reference).convert("RGB")
    if actual.size != expected.size:
        print(f"size {actual.size} where the reference is {expected.size}")
        return 1
    a, e = actual.tobytes(), expected.tobytes()
    if a == e:
        return 0
    width = actual.size[0]
    wrong = [i // 3 for i in range(0, len(a), 3) if a[i:i + 3] != e[i:i + 3]]
    first = wrong[0]
    print(f"{len(wrong)} pixels differ, the first at ({first % width}, {first // width})")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
