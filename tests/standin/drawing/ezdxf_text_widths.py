"""Prints the width ezdxf gives each line of standard input, read as the content of a TEXT
entity 1 unit high in the default text style: one number a line.

The width is ezdxf.tools.text_size.text_size's: the text (its %% codes decoded) set with
Matplotlib in the font ezdxf puts in place of the style's font, from the insertion point to
the rightmost point of the glyphs' outlines.
"""
import logging
import sys

import ezdxf
from ezdxf.tools.text_size import text_size

# Matplotlib says on every measurement that it lacks AutoCAD's own font and uses its default.
logging.getLogger("matplotlib.font_manager").setLevel(logging.ERROR)

document = ezdxf.new()
space = document.modelspace()
for line in sys.stdin.read().split("\n"):
    if line:
        print(f"{text_size(space.add_text(line, dxfattribs={'height': 1})).width:.6f}")
