#!/usr/bin/python3
"""Writes data/drawings/linetypes.dxf and standard_linetypes.dxf.

linetypes.dxf: 100-unit lines stroked by linetypes given in every
way a drawing gives them, and lines of two lineweights, in a 100 x 100 window.

Dashes (rows along y): at $LTSCALE 0.5 the 10/-5 pattern is 5/-2.5 unless scaled back.
  y=10: own linetype, group 48 = 2      -> 10/-5
  y=20: own linetype                    -> 5/-2.5
  y=30: BYLAYER on a layer of that type -> 5/-2.5
  y=40: BYBLOCK in a block, the INSERT  -> 5/-2.5
  y=50: continuous
Lineweights: y=70 its own 0.50 mm, y=85 by its layer's 2.11 mm.

standard_linetypes.dxf: the common linetypes with their usual elements in millimetres, each
on a 99-unit line at y = 10, 20, ... 60 in that order, its own scale making one pattern
20 units long, so that the line shows the pattern five times (and no sixth start at its end).
"""
import os
import sys

import ezdxf

doc = ezdxf.new("R2010")
doc.header["$LTSCALE"] = 0.5
doc.linetypes.add("DASH10", pattern=[15, 10, -5], description="10 on, 5 off")
doc.layers.add("DASHES", linetype="DASH10")
doc.layers.add("HEAVY", lineweight=211)
msp = doc.modelspace()
msp.add_line((0, 10), (100, 10), dxfattribs={"linetype": "DASH10", "ltscale": 2})
msp.add_line((0, 20), (100, 20), dxfattribs={"linetype": "DASH10"})
msp.add_line((0, 30), (100, 30), dxfattribs={"layer": "DASHES"})
block = doc.blocks.new("BYBLOCKLINE")
block.add_line((0, 0), (100, 0), dxfattribs={"linetype": "BYBLOCK"})
msp.add_blockref("BYBLOCKLINE", (0, 40), dxfattribs={"linetype": "DASH10"})
msp.add_line((0, 50), (100, 50))
msp.add_line((0, 70), (100, 70), dxfattribs={"lineweight": 50})
msp.add_line((0, 85), (100, 85), dxfattribs={"layer": "HEAVY"})
folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), "data", "drawings")
doc.saveas(os.path.join(folder, "linetypes.dxf"))

STANDARD = [
    ("DASHED", [12.7, -6.35]),
    ("HIDDEN", [6.35, -3.175]),
    ("CENTER", [31.75, -6.35, 6.35, -6.35]),
    ("PHANTOM", [31.75, -6.35, 6.35, -6.35, 6.35, -6.35]),
    ("DOT", [0.0, -6.35]),
    ("DASHDOT", [12.7, -6.35, 0.0, -6.35]),
]
doc = ezdxf.new("R2010")
msp = doc.modelspace()
for row, (name, elements) in enumerate(STANDARD):
    period = sum(abs(e) for e in elements)
    doc.linetypes.add(name, pattern=[period] + elements, description=name)
    y = 10 * (row + 1)
    msp.add_line((0, y), (99, y), dxfattribs={"linetype": name, "ltscale": 20 / period})
doc.saveas(os.path.join(folder, "standard_linetypes.dxf"))
