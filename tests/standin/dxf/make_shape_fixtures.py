"""Writes the small DXF fixtures of data/shapes/: hatch boundaries of clockwise and
elliptical edges, polylines with widths, and planar entities in tilted object coordinate
systems. Each file is plain ASCII DXF (R2000) with only the groups that matter, written out
here so that every value is deliberate; ezdxf reads them all.

make_shape_fixtures.py [FOLDER]    (default: data/shapes next to this script)
"""
import math
import os
import sys


def number(value):
    if isinstance(value, int):
        return str(value)
    text = format(value, ".15g")
    return text if any(c in text for c in ".e") else text + ".0"


class Dxf:
    def __init__(self, version="AC1015"):
        self.version = version
        self.blocks = []
        self.entities = []
        self.into = self.entities

    def groups(self, *pairs):
        for code, value in pairs:
            self.into.append(f"{code:>3}\n{value if isinstance(value, str) else number(value)}")

    def entity(self, kind, layer="0", colour=None, subclass=None, extrusion=None):
        self.groups((0, kind), (100, "AcDbEntity"), (8, layer))
        if colour is not None:
            self.groups((62, colour))
        if subclass:
            self.groups((100, subclass))
        self.extrusion = extrusion

    def normal(self):
        if self.extrusion is not None:
            x, y, z = self.extrusion
            self.groups((210, x), (220, y), (230, z))

    def point(self, code, p):
        self.groups((code, p[0]), (code + 10, p[1]))
        if len(p) > 2:
            self.groups((code + 20, p[2]))

    def line(self, a, b, colour=None, extrusion=None):
        self.entity("LINE", colour=colour, subclass="AcDbLine")
        self.point(10, a)
        self.point(11, b)
        self.extrusion = extrusion
        self.normal()

    def circle(self, centre, radius, colour=None, extrusion=None, arc=None):
        self.entity("ARC" if arc else "CIRCLE", colour=colour, subclass="AcDbCircle",
                    extrusion=extrusion)
        self.point(10, centre)
        self.groups((40, radius))
        self.normal()
        if arc:
            self.groups((100, "AcDbArc"), (50, arc[0]), (51, arc[1]))

    def lwpolyline(self, vertices, closed=False, constant=None, elevation=None, colour=None,
                   extrusion=None):
        """vertices: (x, y) or (x, y, start width, end width[, bulge])."""
        self.entity("LWPOLYLINE", colour=colour, subclass="AcDbPolyline", extrusion=extrusion)
        self.groups((90, len(vertices)), (70, 1 if closed else 0))
        if constant is not None:
            self.groups((43, constant))
        if elevation is not None:
            self.groups((38, elevation))
        for v in vertices:
            self.point(10, v[:2])
            if len(v) > 2:
                self.groups((40, v[2]), (41, v[3]))
            if len(v) > 4:
                self.groups((42, v[4]))
        self.normal()

    def polyline(self, vertices, closed=False, widths=None, elevation=0.0, colour=None,
                 extrusion=None):
        """vertices: (x, y, [start width, end width], bulge) with widths None when absent."""
        self.entity("POLYLINE", colour=colour, subclass="AcDb2dPolyline", extrusion=extrusion)
        self.groups((66, 1))
        self.point(10, (0.0, 0.0, elevation))
        self.groups((70, 1 if closed else 0))
        if widths:
            self.groups((40, widths[0]), (41, widths[1]))
        self.normal()
        for x, y, w, bulge in vertices:
            self.entity("VERTEX", colour=colour, subclass="AcDbVertex")
            self.groups((100, "AcDb2dVertex"))
            self.point(10, (x, y, elevation))
            if w:
                self.groups((40, w[0]), (41, w[1]))
            if bulge:
                self.groups((42, bulge))
            self.groups((70, 0))
        self.entity("SEQEND")

    def solid(self, corners, kind="SOLID", colour=None, extrusion=None):
        self.entity(kind, colour=colour, subclass="AcDbTrace", extrusion=extrusion)
        for k, p in enumerate(corners):
            self.point(10 + k, p)
        self.normal()

    def ellipse(self, centre, major, ratio, start=0.0, end=2 * math.pi, colour=None,
                extrusion=None):
        self.entity("ELLIPSE", colour=colour, subclass="AcDbEllipse", extrusion=extrusion)
        self.point(10, centre)
        self.point(11, major)
        self.normal()
        self.groups((40, ratio), (41, start), (42, end))

    def hatch(self, paths, colour=None, elevation=0.0, extrusion=(0.0, 0.0, 1.0)):
        """A solid hatch; paths: lists of edges, each ("line", a, b),
        ("arc", centre, radius, start, end, ccw) or ("ellipse", centre, major, ratio, start,
        end, ccw), angles as the file holds them."""
        self.entity("HATCH", colour=colour, subclass="AcDbHatch", extrusion=extrusion)
        self.point(10, (0.0, 0.0, elevation))
        self.normal()
        self.groups((2, "SOLID"), (70, 1), (71, 0), (91, len(paths)))
        for n, edges in enumerate(paths):
            self.groups((92, 1 if n == 0 else 16), (93, len(edges)))
            for edge in edges:
                if edge[0] == "line":
                    self.groups((72, 1))
                    self.point(10, edge[1])
                    self.point(11, edge[2])
                elif edge[0] == "arc":
                    _, centre, radius, start, end, ccw = edge
                    self.groups((72, 2))
                    self.point(10, centre)
                    self.groups((40, radius), (50, start), (51, end), (73, int(ccw)))
                else:
                    _, centre, major, ratio, start, end, ccw = edge
                    self.groups((72, 3))
                    self.point(10, centre)
                    self.point(11, major)
                    self.groups((40, ratio), (50, start), (51, end), (73, int(ccw)))
            self.groups((97, 0))
        self.groups((75, 0), (76, 1), (98, 0))

    def insert(self, name, at, scale=(1.0, 1.0), rotation=0.0, colour=None, extrusion=None):
        self.entity("INSERT", colour=colour, subclass="AcDbBlockReference", extrusion=extrusion)
        self.groups((2, name))
        self.point(10, at)
        self.groups((41, scale[0]), (42, scale[1]), (50, rotation))
        self.normal()

    def mtext(self, at, content, height, direction=None, columns=None):
        """An MTEXT of attachment 7 (bottom left); columns: (width, gutter, height) of the
        embedded object R2013 and later write after it."""
        self.entity("MTEXT", subclass="AcDbMText")
        self.point(10, at)
        self.groups((40, height), (71, 7), (1, content))
        if direction:
            self.point(11, direction)
        if columns:
            width, gutter, tall = columns
            self.groups((101, "Embedded Object"), (70, 1))
            self.point(10, (1.0, 0.0, 0.0))
            self.point(11, at)  # the insertion point again
            self.groups((40, width), (41, width * 0.25), (42, width), (43, tall), (71, 1),
                        (72, 1), (44, width * 0.25), (45, gutter), (73, 0), (74, 0))

    def block(self, name):
        self.into = self.blocks
        self.entity("BLOCK", subclass="AcDbBlockBegin")
        self.groups((2, name), (70, 0))
        self.point(10, (0.0, 0.0, 0.0))
        self.groups((3, name), (1, ""))

    def end_block(self):
        self.entity("ENDBLK", subclass="AcDbBlockEnd")
        self.into = self.entities

    def text(self):
        sections = ["  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n" + self.version +
                    "\n  0\nENDSEC"]
        if self.blocks:
            sections.append("  0\nSECTION\n  2\nBLOCKS\n" + "\n".join(self.blocks) +
                            "\n  0\nENDSEC")
        sections.append("  0\nSECTION\n  2\nENTITIES\n" + "\n".join(self.entities) +
                        "\n  0\nENDSEC")
        return "\n".join(sections) + "\n  0\nEOF\n"


def ccw_as_cw(start, end):
    """The groups 50 and 51 of a clockwise edge that covers the counter-clockwise sweep
    from start to end (degrees): the file holds the complementary angles, swapped."""
    return 360.0 - end, 360.0 - start


def ellipse_angle(ratio, param):
    """The angle (degrees) a hatch's elliptical edge stores for an ellipse parameter."""
    t = math.radians(param)
    return math.degrees(math.atan2(ratio * math.sin(t), math.cos(t))) % 360.0


def hatch_clockwise_arc():
    """A quarter disc whose boundary starts with a clockwise arc: from (0, 10) clockwise to
    (10, 0), then back to the centre and up again."""
    d = Dxf()
    d.hatch([[("arc", (0.0, 0.0), 10.0, *ccw_as_cw(0.0, 90.0), False),
              ("line", (10.0, 0.0), (0.0, 0.0)),
              ("line", (0.0, 0.0), (0.0, 10.0))]], colour=1)
    return d


def rounded_rectangle(clockwise_first):
    """A 20 x 12 rectangle with corners of radius 3, its edges chained but running either
    way, half of the arcs clockwise; the first edge a clockwise arc when asked."""
    cw = ccw_as_cw
    edges = [
        ("arc", (3.0, 9.0), 3.0, *cw(90.0, 180.0), False),  # top left, clockwise
        ("line", (0.0, 9.0), (0.0, 3.0)),
        ("arc", (3.0, 3.0), 3.0, 180.0, 270.0, True),  # bottom left
        ("line", (17.0, 0.0), (3.0, 0.0)),  # against the way round
        ("arc", (17.0, 3.0), 3.0, *cw(270.0, 360.0), False),  # bottom right, clockwise
        ("line", (20.0, 3.0), (20.0, 9.0)),
        ("arc", (17.0, 9.0), 3.0, *cw(0.0, 90.0), False),  # top right, clockwise
        ("line", (3.0, 12.0), (17.0, 12.0)),  # against the way round
    ]
    return edges if clockwise_first else edges[1:] + edges[:1]


def hatch_edges(shuffled=False):
    """A rounded rectangle with two holes: an ellipse of two halves (one clockwise), and a
    D of a clockwise elliptical arc (axis ratio 0.5, so that its stored angles are not its
    parameters) closed by a straight edge. Then a disc of one clockwise arc with a half-disc
    hole that starts with a clockwise arc. shuffled lists the rectangle's edges out of
    order (a file may), which draws the same."""
    outer = rounded_rectangle(True)
    if shuffled:
        outer = [outer[k] for k in (4, 0, 6, 2, 7, 1, 5, 3)]
    ellipse = [("ellipse", (6.0, 6.0), (4.0, 0.0), 0.5, 0.0, 180.0, True),
               ("ellipse", (6.0, 6.0), (4.0, 0.0), 0.5, *ccw_as_cw(180.0, 360.0), False)]
    # The D: centre (14, 6), major axis (0, 3) upwards, parameters 30 to 150 degrees.
    ratio, centre, major = 0.5, (14.0, 6.0), (0.0, 3.0)
    minor = (-major[1] * ratio, major[0] * ratio)

    def at(param):
        t = math.radians(param)
        return (centre[0] + major[0] * math.cos(t) + minor[0] * math.sin(t),
                centre[1] + major[1] * math.cos(t) + minor[1] * math.sin(t))

    a0, a1 = ellipse_angle(ratio, 30.0), ellipse_angle(ratio, 150.0)
    d_shape = [("ellipse", centre, major, ratio, *ccw_as_cw(a0, a1), False),
               ("line", at(30.0), at(150.0))]
    d = Dxf()
    d.hatch([outer, ellipse, d_shape], colour=5)
    disc = [("arc", (30.0, 6.0), 5.0, *ccw_as_cw(0.0, 360.0), False)]
    half = [("arc", (30.0, 6.0), 3.0, *ccw_as_cw(180.0, 360.0), False),
            ("line", (27.0, 6.0), (33.0, 6.0))]
    d.hatch([disc, half], colour=3)
    return d


def hatch_elliptical():
    """A half ellipse (axis ratio 0.3, its major axis turned 30 degrees) from parameter 55 to
    235 degrees, closed by a straight edge: drawn with its stored angles taken
    for parameters, the arc would miss the straight edge's ends. Beside it the same half with a
    clockwise arc, and the straight edge first."""
    ratio, turn = 0.3, math.radians(30.0)
    major = (10.0 * math.cos(turn), 10.0 * math.sin(turn))
    minor = (-major[1] * ratio, major[0] * ratio)

    def at(centre, param):
        t = math.radians(param)
        return (centre[0] + major[0] * math.cos(t) + minor[0] * math.sin(t),
                centre[1] + major[1] * math.cos(t) + minor[1] * math.sin(t))

    a0, a1 = ellipse_angle(ratio, 55.0), ellipse_angle(ratio, 235.0)
    d = Dxf()
    left, right = (0.0, 0.0), (24.0, 0.0)
    d.hatch([[("ellipse", left, major, ratio, a0, a1, True),
              ("line", at(left, 235.0), at(left, 55.0))]], colour=6)
    d.hatch([[("line", at(right, 55.0), at(right, 235.0)),
              ("ellipse", right, major, ratio, *ccw_as_cw(a0, a1), False)]], colour=2)
    return d


def widths_lwpolyline():
    d = Dxf()
    # Constant width: mitred joins, flat ends.
    d.lwpolyline([(0.0, 0.0), (4.0, 3.0), (8.0, 0.0), (12.0, 3.0)], constant=0.8, colour=1)
    # The same width for every vertex, closed: mitred all round.
    d.lwpolyline([(14.0, 0.0, 0.6, 0.6), (18.0, 0.0, 0.6, 0.6), (18.0, 4.0, 0.6, 0.6),
                  (14.0, 4.0, 0.6, 0.6)], closed=True, colour=3)
    # An arrowhead: width 2 down to 0, and its thin shaft.
    d.lwpolyline([(20.0, 1.5, 2.0, 0.0), (24.0, 1.5)], colour=5)
    d.lwpolyline([(20.0, 1.5), (17.0, 1.5)], colour=5)
    # Tapering along a zigzag, the widths meeting at each vertex.
    d.lwpolyline([(0.0, 6.0, 0.2, 1.0), (4.0, 8.0, 1.0, 0.4), (8.0, 6.0, 0.4, 1.2),
                  (12.0, 8.0)], colour=6)
    # A band around a half circle, widening from 0.3 to 1.0, then straight on at 1.0.
    d.lwpolyline([(14.0, 7.0, 0.3, 1.0, 1.0), (18.0, 7.0, 1.0, 1.0), (18.0, 10.0)],
                 colour=4)
    # A thin polyline stays a line.
    d.lwpolyline([(0.0, 10.0), (12.0, 10.0)], colour=7)
    # Collinear segments whose width steps from 0.4 to 1.2.
    d.lwpolyline([(0.0, 12.0, 0.4, 0.4), (6.0, 12.0, 1.2, 1.2), (12.0, 12.0)], colour=2)
    # A constant width (group 43) wins over the vertices' widths.
    d.lwpolyline([(14.0, 12.0, 2.0, 2.0), (20.0, 12.0, 2.0, 2.0), (20.0, 14.0)],
                 constant=0.5, colour=1)
    return d


def widths_polyline():
    d = Dxf()
    # Default widths of the header for every vertex: a closed triangle, mitred.
    d.polyline([(0.0, 0.0, None, 0.0), (8.0, 0.0, None, 0.0), (4.0, 5.0, None, 0.0)],
               closed=True, widths=(0.6, 0.6), colour=1)
    # A vertex's own widths over the header's: a collinear step to 0.8 and back, then a
    # mitred corner.
    d.polyline([(10.0, 1.0, None, 0.0), (14.0, 1.0, (0.8, 0.8), 0.0), (17.0, 1.0, None, 0.0),
                (18.0, 1.0, None, 0.0), (18.0, 4.0, None, 0.0)], widths=(0.2, 0.2), colour=3)
    # A bulged wide segment: a band around a clockwise arc.
    d.polyline([(0.0, 8.0, None, -0.5), (8.0, 8.0, None, 0.0)], widths=(0.5, 0.5),
               colour=5)
    # An arrowhead as one segment of its own.
    d.polyline([(10.0, 8.0, (1.6, 0.0), 0.0), (14.0, 8.0, None, 0.0)], colour=6)
    return d


def unit(v):
    length = math.sqrt(sum(c * c for c in v))
    return tuple(c / length for c in v)


TILT_Y = (0.6, 0.0, 0.8)  # tilted about the y axis
TILT_X = (0.0, -0.6, 0.8)  # tilted about the x axis
SLANT = unit((1.0, 1.0, 1.0))
NEAR_DOWN = (0.01, 0.0, -1.0)  # within 1/64 of the z axis: x comes from the world's y axis
DOWN = (0.0, 0.0, -1.0)


def object_systems():
    d = Dxf()
    d.block("MARK")
    d.circle((0.0, 0.0), 1.5)
    d.line((0.0, 0.0), (3.0, 0.0))
    d.lwpolyline([(0.0, 0.0), (0.0, 2.0), (1.0, 2.0)])
    d.end_block()
    d.circle((2.0, 3.0, 4.0), 2.0, colour=1, extrusion=TILT_Y)
    d.circle((8.0, 3.0, -2.0), 2.0, colour=2, extrusion=TILT_X, arc=(30.0, 250.0))
    d.circle((14.0, 3.0, 1.0), 2.0, colour=3, extrusion=SLANT, arc=(0.0, 180.0))
    d.circle((-20.0, 3.0, 0.0), 2.0, colour=4, extrusion=DOWN, arc=(0.0, 90.0))
    d.lwpolyline([(0.0, 10.0), (4.0, 10.0), (4.0, 13.0, 0.0, 0.0, 0.5), (0.0, 13.0)],
                 closed=True, elevation=5.0, colour=5, extrusion=TILT_Y)
    d.polyline([(8.0, 10.0, None, 0.0), (12.0, 10.0, None, 1.0), (12.0, 13.0, None, 0.0)],
               elevation=3.0, colour=6, extrusion=SLANT)
    d.solid([(16.0, 10.0, 2.0), (20.0, 10.0, 2.0), (16.0, 13.0, 2.0), (20.0, 14.0, 2.0)],
            colour=1, extrusion=TILT_X)
    d.solid([(-22.0, 10.0, 1.0), (-18.0, 10.0, 1.0), (-22.0, 12.0, 1.0), (-18.0, 12.0, 1.0)],
            kind="TRACE", colour=2, extrusion=NEAR_DOWN)
    d.insert("MARK", (2.0, 18.0, 2.0), scale=(1.5, 1.0), rotation=30.0, colour=3,
             extrusion=SLANT)
    d.hatch([[("line", (8.0, 17.0), (12.0, 17.0)), ("line", (12.0, 17.0), (12.0, 20.0)),
              ("arc", (10.0, 20.0), 2.0, 0.0, 180.0, True), ("line", (8.0, 20.0), (8.0, 17.0))]],
            colour=4, elevation=-3.0, extrusion=TILT_Y)
    # An ellipse's centre and axis are world points; its extrusion tilts the minor axis.
    d.ellipse((18.0, 19.0, 0.0), (0.0, 1.6, 1.2), 0.5, colour=5, extrusion=TILT_X)
    # A line is in world coordinates whatever its extrusion.
    d.line((-24.0, 16.0, 0.0), (-16.0, 20.0, 0.0), colour=6, extrusion=TILT_Y)
    return d


def mtext_embedded_object():
    d = Dxf("AC1032")
    # Horizontal text has no direction of its own; the embedded object's narrow column would
    # wrap it and its 44 would space its lines.
    d.mtext((5.0, 6.0, 0.0), "AB CD\\PEF", 1.0, columns=(10.0, 2.0, 5.0))
    # Its own direction (before the marker) turns it; the embedded object's 11 does not.
    d.mtext((-3.0, 4.0, 0.0), "GH", 1.0, direction=(0.0, 1.0, 0.0), columns=(10.0, 2.0, 5.0))
    return d


FIXTURES = {
    "hatch-clockwise-arc": hatch_clockwise_arc,
    "hatch-edges": hatch_edges,
    "hatch-edges-shuffled": lambda: hatch_edges(shuffled=True),
    "hatch-elliptical": hatch_elliptical,
    "widths-lwpolyline": widths_lwpolyline,
    "widths-polyline": widths_polyline,
    "object-systems": object_systems,
    "mtext-embedded-object": mtext_embedded_object,
}


def main(argv):
    folder = argv[0] if argv else os.path.join(os.path.dirname(__file__), "data", "shapes")
    os.makedirs(folder, exist_ok=True)
    for name, make in FIXTURES.items():
        with open(os.path.join(folder, name + ".dxf"), "w", newline="\n") as out:
            out.write(make().text())


if __name__ == "__main__":
    main(sys.argv[1:])
