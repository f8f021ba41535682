import QtQuick
import QtQuick.Shapes

// A filled rounded rectangle whose corners blend smoothly into the sides (no visible seam
// where a circular arc would meet the straight edge).
Shape {
    id: shape

    property real radius: 0
    property color color: "transparent"
    property ShapeGradient fillGradient: null

    implicitWidth: 0
    implicitHeight: 0
    // The GPU renderers antialias shapes only through a multisampled layer; the software
    // renderer antialiases them itself and mis-scales layers on high-density screens.
    layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
    layer.samples: 4
    layer.smooth: true

    ShapePath {
        id: path
        strokeWidth: -1
        strokeColor: "transparent"
        // The GPU renderer skips a fill whose colour is transparent, gradient or not.
        fillColor: shape.fillGradient ? "black" : shape.color
        fillGradient: shape.fillGradient
        fillRule: ShapePath.WindingFill
        PathSvg { path: shape.svgPath(shape.width, shape.height, shape.radius) }
    }

    function svgPath(w, h, radius) {
        if (w <= 0 || h <= 0)
            return ""
        // Each corner reaches 1.52866 radii along its sides.
        const r = Math.max(0, Math.min(radius, Math.min(w, h) / 2 / 1.52866483))
        const a = 1.52866483 * r, b = 1.08849323 * r, c = 0.86840689 * r, d = 0.02208563 * r
        const e = 0.66993427 * r, f = 0.06549600 * r, g = 0.63149399 * r, i = 0.07491100 * r
        const j = 0.37282392 * r, k = 0.16905899 * r
        const p = (x, y) => x.toFixed(3) + " " + y.toFixed(3)
        return "M " + p(a, 0)
            + " L " + p(w - a, 0)
            + " C " + p(w - b, 0) + " " + p(w - c, d) + " " + p(w - e, f)
            + " L " + p(w - g, i)
            + " C " + p(w - j, k) + " " + p(w - k, j) + " " + p(w - i, g)
            + " L " + p(w - f, e)
            + " C " + p(w - d, c) + " " + p(w, b) + " " + p(w, a)
            + " L " + p(w, h - a)
            + " C " + p(w, h - b) + " " + p(w - d, h - c) + " " + p(w - f, h - e)
            + " L " + p(w - i, h - g)
            + " C " + p(w - k, h - j) + " " + p(w - j, h - k) + " " + p(w - g, h - i)
            + " L " + p(w - e, h - f)
            + " C " + p(w - c, h - d) + " " + p(w - b, h) + " " + p(w - a, h)
            + " L " + p(a, h)
            + " C " + p(b, h) + " " + p(c, h - d) + " " + p(e, h - f)
            + " L " + p(g, h - i)
            + " C " + p(j, h - k) + " " + p(k, h - j) + " " + p(i, h - g)
            + " L " + p(f, h - e)
            + " C " + p(d, h - c) + " " + p(0, h - b) + " " + p(0, h - a)
            + " L " + p(0, a)
            + " C " + p(0, b) + " " + p(d, c) + " " + p(f, e)
            + " L " + p(i, g)
            + " C " + p(k, j) + " " + p(j, k) + " " + p(g, i)
            + " L " + p(e, f)
            + " C " + p(c, d) + " " + p(b, 0) + " " + p(a, 0)
            + " Z"
    }
}
