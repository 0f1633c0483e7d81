"""Prints the entity kinds of a DXF file's model space as an independent reader (ezdxf)
sees them: one "KIND COUNT" line per kind, sorted.

ezdxf_counts.py FILE.dxf [--extents | --placement]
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

# Where ezdxf places each TEXT's object coordinate system and each MTEXT's own axes, seen
# from above (the world's x and y): origin, x axis and y axis, one line each.
if len(sys.argv) > 2 and sys.argv[2] == "--placement":
    from ezdxf.math import Vec3

    for entity in document.modelspace().query("TEXT MTEXT"):
        if entity.dxftype() == "TEXT":
            ocs, z = entity.ocs(), entity.dxf.insert.z
            origin = ocs.to_wcs(Vec3(0, 0, z))
            ux = ocs.to_wcs(Vec3(1, 0, z)) - origin
            uy = ocs.to_wcs(Vec3(0, 1, z)) - origin
        else:
            ucs = entity.ucs()
            origin, ux, uy = ucs.origin, ucs.ux, ucs.uy
        print("PLACEMENT", origin.x, origin.y, ux.x, ux.y, uy.x, uy.y)
