#!/usr/bin/env python3
"""Writes assets/teeth/teeth.svg, the tooth chart document.

Each tooth is drawn as seen from the biting side: a smooth outer outline, a
second outline 2.9 units inside it running the other way (so the non-zero
fill leaves a ring), and inside the ring one filled mark for incisors and
canines, two cusp marks for permanent premolars, or a smaller ring for molars.
Every tooth is fitted to its fixed rectangle so that all points of its path
data, control points included, span that rectangle exactly.

All coordinates are kept as whole hundredths so the written numbers, read back
and summed as relative steps, land on the rectangle without rounding drift.

Usage: scripts/generate_teeth_svg.py [output path]
"""

import math
import os
import sys

VIEW_W = "346.85"
VIEW_H = "468.26"
CENTRE = (173.425, 234.13)
RING = 2.9         # width of the outline ring
MOLAR_RING = 2.0   # width of a molar's inner ring

# id: (left, top, width, height), in document order.
RECTS = [
    ("11", 129.92, -1.53, 40.10, 41.24), ("12", 93.07, 7.01, 42.85, 39.94),
    ("13", 64.39, 26.17, 42.75, 40.95), ("14", 41.99, 54.29, 42.07, 38.54),
    ("15", 23.14, 84.09, 40.32, 38.51), ("16", 10.10, 117.47, 44.87, 37.76),
    ("17", 1.23, 151.64, 44.66, 38.02), ("18", -0.98, 188.40, 41.38, 36.83),
    ("21", 176.70, -1.89, 40.10, 41.24), ("22", 210.80, 6.66, 42.84, 39.92),
    ("23", 239.59, 25.82, 42.76, 40.95), ("24", 262.64, 53.94, 42.09, 38.54),
    ("25", 283.25, 83.73, 40.32, 38.52), ("26", 291.74, 117.12, 44.87, 37.76),
    ("27", 300.82, 151.27, 44.66, 38.03), ("28", 306.32, 188.05, 41.39, 36.84),
    ("41", 130.05, 428.56, 40.10, 41.24), ("42", 93.21, 421.33, 42.84, 39.92),
    ("43", 64.50, 401.14, 42.76, 40.95), ("44", 42.12, 375.43, 42.09, 38.54),
    ("45", 23.27, 345.66, 40.32, 38.52), ("46", 10.24, 313.03, 44.87, 37.76),
    ("47", 1.37, 278.61, 44.66, 38.03), ("48", -0.86, 243.02, 41.39, 36.84),
    ("31", 176.83, 428.91, 40.10, 41.24), ("32", 210.93, 421.67, 42.85, 39.94),
    ("33", 239.71, 401.50, 42.75, 40.95), ("34", 262.79, 375.79, 42.07, 38.54),
    ("35", 283.39, 346.02, 40.32, 38.51), ("36", 291.88, 313.38, 44.87, 37.76),
    ("37", 300.96, 278.96, 44.66, 38.02), ("38", 306.45, 243.38, 41.38, 36.83),
    ("51", 129.17, 80.21, 39.91, 42.38), ("52", 93.24, 92.69, 43.29, 40.11),
    ("53", 66.76, 114.91, 42.85, 40.69), ("54", 52.95, 150.77, 43.39, 37.04),
    ("55", 47.51, 185.00, 42.68, 37.89), ("61", 179.58, 79.51, 39.91, 42.38),
    ("62", 212.12, 91.99, 43.28, 40.10), ("63", 239.04, 114.21, 42.86, 40.69),
    ("64", 252.33, 150.07, 43.38, 37.04), ("65", 258.45, 184.32, 42.68, 37.89),
    ("81", 129.32, 349.79, 39.91, 42.38), ("82", 93.41, 339.60, 43.28, 40.10),
    ("83", 66.92, 316.78, 42.86, 40.69), ("84", 53.11, 284.57, 43.38, 37.04),
    ("85", 47.68, 249.47, 42.68, 37.89), ("71", 179.73, 350.48, 39.91, 42.38),
    ("72", 212.29, 340.27, 43.29, 40.11), ("73", 239.20, 317.47, 42.85, 40.69),
    ("74", 252.48, 285.26, 43.39, 37.04), ("75", 258.63, 250.18, 42.68, 37.89),
]

# Outlines in a tooth's own frame: x runs from the midline side (-1) to the
# far side (+1) along the arch, y from the tongue side (-1) to the cheek side
# (+1). Corners are rounded by the smooth curve through the points.
CENTRAL_INCISOR = [
    (-0.96, 0.50), (-0.78, 0.84), (-0.32, 0.98), (0.28, 0.97), (0.76, 0.84),
    (0.97, 0.48), (0.84, -0.02), (0.52, -0.52), (0.18, -0.92), (-0.22, -0.92),
    (-0.55, -0.52), (-0.86, -0.02),
]
LATERAL_INCISOR = [
    (-0.95, 0.40), (-0.70, 0.84), (-0.05, 0.99), (0.62, 0.86), (0.96, 0.44),
    (0.84, -0.16), (0.46, -0.70), (0.0, -0.96), (-0.48, -0.70), (-0.84, -0.14),
]
CANINE = [
    (0.04, 1.0), (0.50, 0.78), (0.90, 0.36), (0.86, -0.18), (0.46, -0.68),
    (0.0, -0.96), (-0.46, -0.68), (-0.88, -0.14), (-0.91, 0.36), (-0.46, 0.80),
]
PREMOLAR = [
    (0.0, 1.0), (0.56, 0.86), (0.92, 0.46), (0.84, 0.0), (0.90, -0.46),
    (0.54, -0.86), (0.0, -0.98), (-0.54, -0.86), (-0.90, -0.46), (-0.84, 0.0),
    (-0.92, 0.46), (-0.56, 0.86),
]
MOLAR = [
    (-0.50, 0.98), (0.02, 0.92), (0.52, 0.98), (0.89, 0.78), (0.98, 0.30),
    (0.94, -0.18), (0.95, -0.62), (0.60, -0.96), (0.0, -0.91), (-0.60, -0.96),
    (-0.95, -0.62), (-0.94, -0.18), (-0.98, 0.30), (-0.89, 0.78),
]
PRIMARY_MOLAR = [
    (-0.45, 0.97), (0.05, 0.92), (0.55, 0.96), (0.90, 0.70), (0.96, 0.18),
    (0.90, -0.40), (0.58, -0.90), (0.0, -0.94), (-0.58, -0.90), (-0.92, -0.40),
    (-0.96, 0.18), (-0.90, 0.70),
]
# The biting surface of a molar, drawn as the smaller ring.
MOLAR_TABLE = [
    (-0.42, 0.48), (0.06, 0.52), (0.50, 0.44), (0.56, -0.04), (0.46, -0.46),
    (-0.04, -0.50), (-0.50, -0.42), (-0.56, 0.06),
]


def ellipse(cx, cy, rx, ry, n=8):
    return [(cx + rx * math.cos(2 * math.pi * k / n), cy + ry * math.sin(2 * math.pi * k / n))
            for k in range(n)]


def lens(x0, x1, y, bulge_up, bulge_down):
    """A thin filled sliver from x0 to x1 around height y."""
    mid = (x0 + x1) / 2
    half = (x1 - x0) / 2
    return [(x0, y), (mid - half * 0.5, y + bulge_up * 0.9), (mid, y + bulge_up),
            (mid + half * 0.5, y + bulge_up * 0.9), (x1, y),
            (mid + half * 0.5, y - bulge_down * 0.9), (mid, y - bulge_down),
            (mid - half * 0.5, y - bulge_down * 0.9)]


def tooth_design(tooth_id):
    """(outline, smooth marks, straight marks, inner ring or None)."""
    quadrant, position = int(tooth_id[0]), int(tooth_id[1])
    primary = quadrant > 4
    if position in (1, 2):
        outline = CENTRAL_INCISOR if position == 1 else LATERAL_INCISOR
        edge = lens(-0.56, 0.56, 0.44, 0.09, 0.07) if position == 1 else lens(-0.48, 0.48, 0.40, 0.09, 0.07)
        return outline, [edge], [], None
    if position == 3:
        # The cusp ridges of a canine, a chevron of straight edges.
        chevron = [(-0.50, 0.34), (0.04, 0.58), (0.54, 0.32), (0.50, 0.22), (0.04, 0.44), (-0.46, 0.24)]
        return CANINE, [], [chevron], None
    if not primary and position in (4, 5):
        cheek = ellipse(0.0, 0.40, 0.30, 0.17)
        tongue = ellipse(0.0, -0.42, 0.24, 0.15)
        return PREMOLAR, [cheek, tongue], [], None
    outline = MOLAR if not primary else PRIMARY_MOLAR
    return outline, [], [], MOLAR_TABLE


def arch_frames():
    """Unit vectors (along the arch away from the midline, towards the cheek) per tooth."""
    centres = {tid: (l + w / 2, t + h / 2) for tid, l, t, w, h in RECTS}
    arches = [
        ["18", "17", "16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26", "27", "28"],
        ["48", "47", "46", "45", "44", "43", "42", "41", "31", "32", "33", "34", "35", "36", "37", "38"],
        ["55", "54", "53", "52", "51", "61", "62", "63", "64", "65"],
        ["85", "84", "83", "82", "81", "71", "72", "73", "74", "75"],
    ]
    frames = {}
    for arch in arches:
        for i, tid in enumerate(arch):
            a = centres[arch[max(i - 1, 0)]]
            b = centres[arch[min(i + 1, len(arch) - 1)]]
            tx, ty = b[0] - a[0], b[1] - a[1]
            norm = math.hypot(tx, ty)
            tx, ty = tx / norm, ty / norm
            if tid[0] in "1458":  # the patient's right: the arch runs towards the midline
                tx, ty = -tx, -ty
            cx, cy = centres[tid]
            nx, ny = -ty, tx
            if nx * (cx - CENTRE[0]) + ny * (cy - CENTRE[1]) < 0:
                nx, ny = -nx, -ny
            frames[tid] = ((tx, ty), (nx, ny))
    return frames


def handles(points):
    """Catmull-Rom handle vectors of a closed smooth curve through the points."""
    n = len(points)
    return [((points[(i + 1) % n][0] - points[i - 1][0]) / 6.0,
             (points[(i + 1) % n][1] - points[i - 1][1]) / 6.0) for i in range(n)]


def signed_area(points):
    return sum(points[i - 1][0] * points[i][1] - points[i][0] * points[i - 1][1]
               for i in range(len(points))) / 2.0


def oriented(points, positive):
    return list(points) if (signed_area(points) > 0) == positive else list(reversed(points))


def inset(points, distance):
    """Moves each point of a closed curve the given distance inwards along its normal."""
    pts = oriented(points, True)
    n = len(pts)
    out = []
    for i in range(n):
        tx = pts[(i + 1) % n][0] - pts[i - 1][0]
        ty = pts[(i + 1) % n][1] - pts[i - 1][1]
        norm = math.hypot(tx, ty)
        # With positive area in a y-down frame the inside lies to the right of travel.
        nx, ny = -ty / norm, tx / norm
        out.append((pts[i][0] + nx * distance, pts[i][1] + ny * distance))
    return out


def hundredths(v):
    return int(round(v * 100))



def fmt(v):
    """Two decimals, without a leading zero: 22 -> .22, -183 -> -1.83."""
    sign = "-" if v < 0 else ""
    v = abs(v)
    whole, frac = divmod(v, 100)
    return f"{sign}{whole if whole else ''}.{frac:02d}"



class PathWriter:
    def __init__(self, bounds):
        self.bounds = bounds          # (minx, miny, maxx, maxy) in hundredths
        self.parts = []
        self.last_cmd = None
        self.cur = None
        self.start = None
        self.points = []              # every point of the data, for the check

    def _emit(self, cmd, values):
        if cmd != self.last_cmd or cmd in "MmZ":
            self.parts.append(cmd)
        self.parts.append(values)
        self.last_cmd = cmd

    def _text(self):
        out = ""
        for part in self.parts:
            if isinstance(part, str):
                out += part
            else:
                for v in part:
                    text = fmt(v)
                    if out and out[-1] not in "cslhmMZ" and text[0] not in "-.":
                        out += ","
                    out += text
        return out

    def _inside(self, p):
        x0, y0, x1, y1 = self.bounds
        return x0 <= p[0] <= x1 and y0 <= p[1] <= y1

    def move(self, p):
        if self.start is None:
            self._emit("M", [p[0], p[1]])
        else:
            self._emit("m", [p[0] - self.start[0], p[1] - self.start[1]])
        self.cur = self.start = p
        self.points.append(p)

    def close(self):
        self._emit("Z", [])
        self.cur = self.start

    def smooth_contour(self, pts_f):
        """Closed curve through float points; handles rounded so that smooth joins stay exact."""
        n = len(pts_f)
        hs = handles(pts_f)
        x0, y0, x1, y1 = self.bounds
        anchors = [(hundredths(p[0]), hundredths(p[1])) for p in pts_f]
        outgoing, incoming, mirrored = [], [], []
        for i in range(n):
            c1f = (pts_f[i][0] + hs[i][0], pts_f[i][1] + hs[i][1])
            c2f = (pts_f[i][0] - hs[i][0], pts_f[i][1] - hs[i][1])
            d = (hundredths(hs[i][0]), hundredths(hs[i][1]))
            a = (anchors[i][0] + d[0], anchors[i][1] + d[1])
            b = (anchors[i][0] - d[0], anchors[i][1] - d[1])
            ok = self._inside(a) and self._inside(b)
            # A handle that reaches the rectangle's edge must land on it exactly.
            for exact, fl in ((a, c1f), (b, c2f)):
                for k, (lo, hi) in enumerate(((x0, x1), (y0, y1))):
                    target = hundredths(fl[k])
                    if (target == lo or target == hi) and exact[k] != target:
                        ok = False
            if ok:
                outgoing.append(a)
                incoming.append(b)
                mirrored.append(True)
            else:
                outgoing.append((hundredths(c1f[0]), hundredths(c1f[1])))
                incoming.append((hundredths(c2f[0]), hundredths(c2f[1])))
                mirrored.append(False)
        self.move(anchors[0])
        for i in range(n):
            j = (i + 1) % n
            c1, c2, end = outgoing[i], incoming[j], anchors[j]
            cx, cy = self.cur
            if i > 0 and mirrored[i]:
                self._emit("s", [c2[0] - cx, c2[1] - cy, end[0] - cx, end[1] - cy])
            else:
                self._emit("c", [c1[0] - cx, c1[1] - cy, c2[0] - cx, c2[1] - cy, end[0] - cx, end[1] - cy])
            self.points.extend([c1, c2, end])
            self.cur = end
        self.close()

    def straight_contour(self, pts_f):
        pts = [(hundredths(p[0]), hundredths(p[1])) for p in pts_f]
        self.move(pts[0])
        for p in pts[1:]:
            cx, cy = self.cur
            if p[1] == cy:
                self._emit("h", [p[0] - cx])
            else:
                self._emit("l", [p[0] - cx, p[1] - cy])
            self.points.append(p)
            self.cur = p
        self.close()

    def text(self):
        return self._text()


def tooth_path(tooth_id, rect, frame):
    left, top, width, height = rect
    outline, smooth_marks, straight_marks, table = tooth_design(tooth_id)
    (ux, uy), (nx, ny) = frame

    def to_doc_unfitted(p):
        return (p[0] * ux + p[1] * nx, p[0] * uy + p[1] * ny)

    # Fit the outer curve, control points included, to the rectangle.
    raw = [to_doc_unfitted(p) for p in outline]
    hs = handles(raw)
    every = raw + [(p[0] + h[0], p[1] + h[1]) for p, h in zip(raw, hs)] \
                + [(p[0] - h[0], p[1] - h[1]) for p, h in zip(raw, hs)]
    mnx = min(p[0] for p in every)
    mxx = max(p[0] for p in every)
    mny = min(p[1] for p in every)
    mxy = max(p[1] for p in every)
    sx, sy = width / (mxx - mnx), height / (mxy - mny)

    def fit(p):
        q = to_doc_unfitted(p)
        return (left + (q[0] - mnx) * sx, top + (q[1] - mny) * sy)

    bounds = (hundredths(left), hundredths(top), hundredths(left) + hundredths(width),
              hundredths(top) + hundredths(height))
    w = PathWriter(bounds)
    outer = oriented([fit(p) for p in outline], True)
    w.smooth_contour(outer)
    w.smooth_contour(list(reversed(inset(outer, RING))))
    for mark in smooth_marks:
        w.smooth_contour(oriented([fit(p) for p in mark], True))
    for mark in straight_marks:
        w.straight_contour(oriented([fit(p) for p in mark], True))
    if table:
        ring = oriented([fit(p) for p in table], True)
        w.smooth_contour(ring)
        w.smooth_contour(list(reversed(inset(ring, MOLAR_RING))))

    xs = [p[0] for p in w.points]
    ys = [p[1] for p in w.points]
    got = (min(xs), min(ys), max(xs), max(ys))
    if got != bounds:
        raise SystemExit(f"tooth {tooth_id}: points span {got}, expected {bounds}")
    return w.text()


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "assets", "teeth", "teeth.svg")
    frames = arch_frames()
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             f'<svg id="svg" xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {VIEW_W} {VIEW_H}">']
    for tid, l, t, wd, ht in RECTS:
        lines.append(f'<path id="{tid}" d="{tooth_path(tid, (l, t, wd, ht), frames[tid])}"/>')
    lines.append("</svg>")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
