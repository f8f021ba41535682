#include "ContinuousRect.h"

#include <QPointF>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {
// One corner for a unit radius, in coordinates measured from its vertex (along the side the
// outline arrives on, then in): (a, 0) (b, 0) (c, d) (e, f) | (g, i) (j, k) (m, o) (t, u), and
// the first half again mirrored across the diagonal to leave along the next side.
using CornerPoints = std::array<qreal, 14>;

constexpr CornerPoints smoothCorner = {1.52866483, 1.08849323, 0.86840689, 0.02208563, 0.66993427,
                                       0.06549600, 0.63149399, 0.07491100, 0.37282392, 0.16905899,
                                       0.16905899, 0.37282392, 0.07491100, 0.63149399};
// How far the full curve reaches along a side beyond one radius, in radii.
constexpr qreal smoothReachBeyondRadius = 0.52866483;

// A plain quarter circle cut where the smooth curve's parts meet, so that each of its points
// moves between two matching places as the corner eases in.
CornerPoints circleCorner() {
    const qreal t1 = std::atan2(1 - smoothCorner[4], 1 - smoothCorner[5]);
    const qreal t2 = std::atan2(1 - smoothCorner[6], 1 - smoothCorner[7]);
    // On the unit circle about (1, 1): angle 0 touches the first side, 90° the second.
    const auto at = [](qreal theta) { return QPointF(1 - std::sin(theta), 1 - std::cos(theta)); };
    const qreal k1 = 4.0 / 3 * std::tan(t1 / 4);
    const qreal k2 = 4.0 / 3 * std::tan((std::numbers::pi / 2 - 2 * t2) / 4);
    const QPointF p1 = at(t1), p2 = at(t2), p3 = at(std::numbers::pi / 2 - t2);
    const QPointF c1(p1.x() + k1 * std::cos(t1), p1.y() - k1 * std::sin(t1));
    const QPointF c2(p2.x() - k2 * std::cos(t2), p2.y() + k2 * std::sin(t2));
    const QPointF c3(p3.x() + k2 * std::sin(t2), p3.y() - k2 * std::cos(t2));
    return {1,      1 - k1, c1.x(), c1.y(), p1.x(), p1.y(), p2.x(),
            p2.y(), c2.x(), c2.y(), c3.x(), c3.y(), p3.x(), p3.y()};
}

// The corner's points for a unit radius, from the plain quarter circle (0) to the full smooth
// curve (1).
CornerPoints cornerPoints(qreal smoothness) {
    if (smoothness >= 1) return smoothCorner;
    static const CornerPoints circle = circleCorner();
    CornerPoints points;
    for (std::size_t n = 0; n < points.size(); ++n)
        points[n] = circle[n] + (smoothCorner[n] - circle[n]) * smoothness;
    return points;
}

// Where a corner's own coordinates land in the rectangle: `along` is the direction the outline
// travels as it arrives at `vertex`, `inward` the direction it leaves in.
struct CornerFrame {
    QPointF vertex, along, inward;
    QPointF at(qreal x, qreal y) const { return vertex - x * along + y * inward; }
};
} // namespace

ContinuousRect::ContinuousRect(QQuickItem* parent) : PaintedShape(parent) {}

QPainterPath ContinuousRect::outline(QSizeF size, qreal radius) {
    const qreal w = size.width(), h = size.height();
    if (!(w > 0) || !(h > 0)) return {};
    const qreal budget = std::min(w, h) / 2;
    const qreal r = radius > 0 ? std::min(radius, budget) : 0;
    const qreal smoothness =
        r > 0 ? std::clamp((budget / r - 1) / smoothReachBeyondRadius, 0.0, 1.0) : 1;
    CornerPoints n = cornerPoints(smoothness);
    for (qreal& v : n)
        v *= r;
    const auto [a, b, c, d, e, f, g, i, j, k, m, o, t, u] = n;

    // Clockwise from the top edge, in screen coordinates.
    const CornerFrame corners[] = {
        {{w, 0}, {1, 0}, {0, 1}},
        {{w, h}, {0, 1}, {-1, 0}},
        {{0, h}, {-1, 0}, {0, -1}},
        {{0, 0}, {0, -1}, {1, 0}},
    };
    QPainterPath path;
    path.moveTo(a, 0);
    for (const CornerFrame& corner : corners) {
        path.lineTo(corner.at(a, 0));
        path.cubicTo(corner.at(b, 0), corner.at(c, d), corner.at(e, f));
        path.lineTo(corner.at(g, i));
        path.cubicTo(corner.at(j, k), corner.at(m, o), corner.at(t, u));
        path.lineTo(corner.at(f, e));
        path.cubicTo(corner.at(d, c), corner.at(0, b), corner.at(0, a));
    }
    path.closeSubpath();
    return path;
}

void ContinuousRect::setRadius(qreal radius) {
    if (radius == m_radius) return;
    m_radius = radius;
    emit radiusChanged();
    invalidateOutline();
}

void ContinuousRect::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    PaintedShape::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) invalidateOutline();
}

void ContinuousRect::invalidateOutline() {
    m_outlineStale = true;
    update();
}

QPainterPath ContinuousRect::currentOutline() {
    if (m_outlineStale) {
        m_outline = outline(size(), m_radius);
        m_outlineStale = false;
    }
    return m_outline;
}
