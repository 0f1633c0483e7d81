"""Prints the entity kinds of a DXF file's model space as an independent reader (ezdxf)
sees them: one "KIND COUNT" line per kind, sorted.

ezdxf_counts.py FILE.dxf [--extents]
"""
import collections
import sys

import ezdxf

document = ezdxf.readfile(sys.argv[1])
counts = collections.Counter(entity.dxftype() for entity in document.modelspace())
for kind in sorted(counts):
    print(kind, counts[kind])

# The extents as ezdxf computes them, curves flattened, after a line of their own.
if len(sys.argv) > 2 and sys.argv[2] == "--extents":
    from ezdxf import bbox

    box = bbox.extents(document.modelspace(), fast=False)
    print("EXTENTS", box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y)

