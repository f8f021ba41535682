#pragma once

#include "PaintedShape.h"

#include <QColor>
#include <QPainterPath>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// A filled rounded rectangle whose corners blend smoothly into the sides (no visible seam
// where a circular arc would meet the straight edge). The outline is worked out when the item
// is painted after its size or radius changed, so layout passes that resize it cost nothing.
class ContinuousRect : public PaintedShape {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // The fill: another name for fillColor.
    Q_PROPERTY(QColor color READ fillColor WRITE setFillColor NOTIFY lookChanged)

public:
    explicit ContinuousRect(QQuickItem* parent = nullptr);

    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    // The outline of a rectangle of `size` at the origin; empty when either side is not
    // positive. The full curve reaches 1.52866 radii along each side. Where the sides are too
    // short for that, the radius stays (up to half the shorter side) and the corner eases in
    // over a shorter run, down to a plain circular arc.
    static QPainterPath outline(QSizeF size, qreal radius);

signals:
    void radiusChanged();

protected:
    QPainterPath currentOutline() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void invalidateOutline();

    qreal m_radius = 0;
    QPainterPath m_outline;
    bool m_outlineStale = true;
};
