#!/usr/bin/env python3
"""Draws a DXF file's model space into a PNG of WIDTH x HEIGHT pixels with ezdxf's drawing
add-on and matplotlib (the Agg backend), for dxf_renderers_bench.sh:

    python3 bench/dxf_ezdxf_draw.py IN.dxf OUT.png WIDTH HEIGHT

The background is white (colour 7 draws black). The file is read with ezdxf.recover, which also takes the minimal drawings (an ENTITIES section
only) that ezdxf.readfile and "ezdxf draw" refuse.
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
from ezdxf import recover  # noqa: E402
from ezdxf.addons.drawing import Frontend, RenderContext  # noqa: E402
from ezdxf.addons.drawing.properties import LayoutProperties  # noqa: E402
from ezdxf.addons.drawing.matplotlib import MatplotlibBackend  # noqa: E402


def main() -> int:
    if len(sys.argv) != 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, target, width, height = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
    doc, _auditor = recover.readfile(source)
    dpi = 100
    figure = plt.figure(figsize=(width / dpi, height / dpi), dpi=dpi)
    axes = figure.add_axes([0, 0, 1, 1])
    axes.set_axis_off()
    backend = MatplotlibBackend(axes, adjust_figure=False)  # keep WIDTH x HEIGHT
    # A white background, as rasqet-host's export has by default: colour 7 then draws black.
    properties = LayoutProperties.from_layout(doc.modelspace())
    properties.set_colors("#ffffff")
    Frontend(RenderContext(doc), backend).draw_layout(
        doc.modelspace(), finalize=True, layout_properties=properties
    )
    figure.savefig(target, dpi=dpi)
    return 0


if __name__ == "__main__":
    sys.exit(main())
