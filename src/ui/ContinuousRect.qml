import QtQuick
import Cartwheel.Ui

// A filled rounded rectangle whose corners blend smoothly into the sides (no visible seam
// where a circular arc would meet the straight edge).
PaintedPath {
    id: shape

    property real radius: 0
    property color color: "transparent"

    implicitWidth: 0
    implicitHeight: 0
    fillColor: color
    path: shape.svgPath(width, height, radius)

    // The full curve reaches 1.52866 radii along each side. Where the sides are too short for
    // that, the radius stays (up to half the shorter side) and the corner eases in over a
    // shorter run, down to a plain circular arc.
    function svgPath(w, h, radius) {
        if (w <= 0 || h <= 0)
            return ""
        const budget = Math.min(w, h) / 2
        const r = Math.max(0, Math.min(radius, budget))
        const s = r > 0 ? Math.max(0, Math.min(1, (budget / r - 1) / 0.52866483)) : 1
        const n = shape.cornerPoints(s).map(v => v * r)
        const a = n[0], b = n[1], c = n[2], d = n[3], e = n[4], f = n[5], g = n[6], i = n[7]
        const j = n[8], k = n[9], m = n[10], o = n[11], t = n[12], u = n[13]
        const p = (x, y) => x.toFixed(3) + " " + y.toFixed(3)
        // One corner in coordinates measured from its vertex: along the first side, then in.
        // (a, 0) (b, 0) (c, d) (e, f) | (g, i) (j, k) (m, o) (t, u) | mirrored.
        return "M " + p(a, 0)
            + " L " + p(w - a, 0)
            + " C " + p(w - b, 0) + " " + p(w - c, d) + " " + p(w - e, f)
            + " L " + p(w - g, i)
            + " C " + p(w - j, k) + " " + p(w - m, o) + " " + p(w - t, u)
            + " L " + p(w - f, e)
            + " C " + p(w - d, c) + " " + p(w, b) + " " + p(w, a)
            + " L " + p(w, h - a)
            + " C " + p(w, h - b) + " " + p(w - d, h - c) + " " + p(w - f, h - e)
            + " L " + p(w - i, h - g)
            + " C " + p(w - k, h - j) + " " + p(w - o, h - m) + " " + p(w - u, h - t)
            + " L " + p(w - e, h - f)
            + " C " + p(w - c, h - d) + " " + p(w - b, h) + " " + p(w - a, h)
            + " L " + p(a, h)
            + " C " + p(b, h) + " " + p(c, h - d) + " " + p(e, h - f)
            + " L " + p(g, h - i)
            + " C " + p(j, h - k) + " " + p(m, h - o) + " " + p(t, h - u)
            + " L " + p(f, h - e)
            + " C " + p(d, h - c) + " " + p(0, h - b) + " " + p(0, h - a)
            + " L " + p(0, a)
            + " C " + p(0, b) + " " + p(d, c) + " " + p(f, e)
            + " L " + p(i, g)
            + " C " + p(k, j) + " " + p(o, m) + " " + p(u, t)
            + " L " + p(e, f)
            + " C " + p(c, d) + " " + p(b, 0) + " " + p(a, 0)
            + " Z"
    }

    // The corner's points for a unit radius, from a plain quarter circle (0) to the full smooth
    // curve (1). The circle is cut where the smooth curve's parts meet, so each point moves
    // between two matching places.
    function cornerPoints(s) {
        const smooth = [1.52866483, 1.08849323, 0.86840689, 0.02208563, 0.66993427, 0.06549600,
                        0.63149399, 0.07491100, 0.37282392, 0.16905899, 0.16905899, 0.37282392,
                        0.07491100, 0.63149399]
        if (s >= 1)
            return smooth
        const t1 = Math.atan2(1 - 0.66993427, 1 - 0.06549600)
        const t2 = Math.atan2(1 - 0.63149399, 1 - 0.07491100)
        // On the unit circle about (1, 1): angle 0 touches the first side, 90° the second.
        const at = th => [1 - Math.sin(th), 1 - Math.cos(th)]
        const k1 = 4 / 3 * Math.tan(t1 / 4), k2 = 4 / 3 * Math.tan((Math.PI / 2 - 2 * t2) / 4)
        const p1 = at(t1), p2 = at(t2), p3 = at(Math.PI / 2 - t2)
        const c1 = [p1[0] + k1 * Math.cos(t1), p1[1] - k1 * Math.sin(t1)]
        const c2 = [p2[0] - k2 * Math.cos(t2), p2[1] + k2 * Math.sin(t2)]
        const c3 = [p3[0] + k2 * Math.sin(t2), p3[1] - k2 * Math.cos(t2)]
        const circle = [1, 1 - k1, c1[0], c1[1], p1[0], p1[1], p2[0], p2[1], c2[0], c2[1],
                        c3[0], c3[1], p3[0], p3[1]]
        return smooth.map((v, n) => circle[n] + (v - circle[n]) * s)
    }
}
