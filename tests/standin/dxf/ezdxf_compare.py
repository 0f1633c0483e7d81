"""Compares our picture of a DXF drawing with the one ezdxf's drawing add-on draws.

ezdxf_compare.py DRAWING.dxf OURS.ppm X0 Y0 X1 Y1 [--pair PAIR.png]

OURS is the stand-in host's picture of the world window (X0, Y0)-(X1, Y1), y upwards. ezdxf
(its drawing add-on with the matplotlib backend) draws the model space in the same window
at the same pixel size, on white, with no margins. The two pictures are compared as ink
masks: ezdxf's line widths and colours are normalised (every line one pixel wide, whatever
its lineweight, and no anti-aliasing), and a pixel is ink when it is not the white
background, whatever its colour. Fills count as ink like lines do.

The pictures agree when at least 95% of each one's ink pixels lie within 2 pixels of the
other's ink, both ways round: exit 0 then, 1 when not (or when either has no ink). Both
shares are printed, with the share of the picture each one inks. --pair writes ours, ezdxf's
and both over each other (ours red, ezdxf's blue, both black) side by side, for a look.
"""
import argparse
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

import ezdxf  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.config import Configuration  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402
from ezdxf.addons.drawing.properties import LayoutProperties  # noqa: E402

REACH = 2  # pixels
REQUIRED = 0.95


def ink(picture):
    """Pixels that are not the white background."""
    rgb = np.asarray(picture.convert("RGB"), dtype=np.int16)
    return np.any(rgb < 250, axis=2)


def ezdxf_picture(path, width, height, window):
    x0, y0, x1, y1 = window
    plt.rcParams["lines.antialiased"] = False
    plt.rcParams["patch.antialiased"] = False
    dpi = 100
    figure = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    axes = figure.add_axes((0, 0, 1, 1))
    document = ezdxf.readfile(path)
    layout = document.modelspace()
    properties = LayoutProperties.from_layout(layout)
    properties.set_colors("#ffffff")
    # One pixel for every line, as the stand-in draws entities without a pen width.
    config = Configuration.defaults().with_changes(
        lineweight_scaling=0.0, min_lineweight=72 / dpi
    )
    backend = MatplotlibBackend(axes, adjust_figure=False)
    Frontend(RenderContext(document), backend, config).draw_layout(
        layout, finalize=False, layout_properties=properties
    )
    axes.set_aspect("auto")
    axes.set_xlim(x0, x1)
    axes.set_ylim(y0, y1)
    figure.canvas.draw()
    pixels = np.asarray(figure.canvas.buffer_rgba())[:, :, :3].copy()
    plt.close(figure)
    if pixels.shape[:2] != (height, width):
        sys.exit(f"matplotlib drew {pixels.shape[1]} x {pixels.shape[0]} pixels")
    return Image.fromarray(pixels)


def near(mask):
    """The pixels within REACH pixels of the mask."""
    height, width = mask.shape
    padded = np.pad(mask, REACH)
    out = np.zeros_like(mask)
    for dy in range(-REACH, REACH + 1):
        for dx in range(-REACH, REACH + 1):
            if dx * dx + dy * dy <= REACH * REACH:
                out |= padded[REACH + dy:REACH + dy + height, REACH + dx:REACH + dx + width]
    return out


def share(mask, other):
    count = int(mask.sum())
    return count, (float((mask & near(other)).sum()) / count if count else 0.0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("drawing")
    parser.add_argument("ours")
    parser.add_argument("window", nargs=4, type=float)
    parser.add_argument("--pair")
    args = parser.parse_args()
    ours_picture = Image.open(args.ours).convert("RGB")
    width, height = ours_picture.size
    theirs_picture = ezdxf_picture(args.drawing, width, height, args.window)
    ours, theirs = ink(ours_picture), ink(theirs_picture)
    count_ours, ours_near = share(ours, theirs)
    count_theirs, theirs_near = share(theirs, ours)
    area = float(width * height)
    print(
        f"ours: {count_ours / area:.2f} of the picture inked, {ours_near:.1%} within "
        f"{REACH} px of ezdxf's ink; ezdxf: {count_theirs / area:.2f} inked, "
        f"{theirs_near:.1%} within {REACH} px of ours"
    )
    if args.pair:
        overlay = np.full((height, width, 3), 255, dtype=np.uint8)
        overlay[ours] = (255, 0, 0)
        overlay[theirs] = (0, 0, 255)
        overlay[ours & theirs] = (0, 0, 0)
        pair = Image.new("RGB", (3 * width + 20, height), (160, 160, 160))
        pair.paste(ours_picture, (0, 0))
        pair.paste(theirs_picture, (width + 10, 0))
        pair.paste(Image.fromarray(overlay), (2 * width + 20, 0))
        pair.save(args.pair)
    agree = count_ours > 0 and count_theirs > 0
    return 0 if agree and min(ours_near, theirs_near) >= REQUIRED else 1


if __name__ == "__main__":
    sys.exit(main())
