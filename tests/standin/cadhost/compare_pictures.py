"""compare_pictures.py LINUX_DIR WINE_DIR: for every picture written in LINUX_DIR, the share of
pixels that equal those of the same file in WINE_DIR (decoded by Pillow). Fails when a
file is missing on one side or the sizes differ; reports the shares."""
import pathlib
import sys

from PIL import Image, ImageChops

linux, wine = (pathlib.Path(p) for p in sys.argv[1:3])
names = sorted(p.name for p in linux.iterdir() if p.suffix.lower() in (".png", ".jpg", ".bmp"))
wine_names = sorted(p.name for p in wine.iterdir() if p.suffix.lower() in (".png", ".jpg", ".bmp"))
failed = names != wine_names
if failed:
    print(f"files differ: Linux {names}, wine {wine_names}")
for name in names:
    if not (wine / name).exists():
        continue
    a = Image.open(linux / name).convert("RGB")
    b = Image.open(wine / name).convert("RGB")
    if a.size != b.size:
        print(f"{name}: sizes differ, {a.size} and {b.size}")
        failed = True
        continue
    diff = ImageChops.difference(a, b).convert("L")
    total = a.size[0] * a.size[1]
    equal = diff.histogram()[0]
    same_bytes = (linux / name).read_bytes() == (wine / name).read_bytes()
    print(f"{name}: {a.size[0]}x{a.size[1]}, {100.0 * equal / total:.2f}% equal pixels"
          + (", identical files" if same_bytes else ""))
sys.exit(1 if failed else 0)
