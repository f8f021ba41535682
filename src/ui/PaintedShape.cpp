/*
 * Setters that change a value signal it and schedule a repaint, in which paint asks the subclass
 * for its outline and draws the stroke over the fill.
 */
#include "PaintedShape.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>

PaintedShape::PaintedShape(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void PaintedShape::setFillColor(const QColor& color) {
    if (color == m_fill) return;
    m_fill = color;
    changeLook();
}

void PaintedShape::setFillBottomColor(const QColor& color) {
    if (color == m_fillBottom) return;
    m_fillBottom = color;
    changeLook();
}

void PaintedShape::setStrokeColor(const QColor& color) {
    if (color == m_stroke) return;
    m_stroke = color;
    changeLook();
}

void PaintedShape::setStrokeWidth(qreal width) {
    // The comparison is relative, so a change between 0 and any other width counts.
    if (qFuzzyCompare(width, m_strokeWidth)) return;
    m_strokeWidth = width;
    changeLook();
}

void PaintedShape::changeLook() {
    emit lookChanged();
    update();
}

void PaintedShape::paint(QPainter* painter) {
    const QPainterPath outline = currentOutline();
    if (outline.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    // A default QColor is invalid, so the fill stays flat until a bottom colour is set.
    if (m_fillBottom.isValid()) {
        // The gradient spans the item, not the outline: a shape ending at half height stops midway
        // between the colours.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, m_fill);
        gradient.setColorAt(1, m_fillBottom);
        painter->fillPath(outline, gradient);
    } else if (m_fill.alpha() > 0) {
        painter->fillPath(outline, m_fill);
    }
    // The stroke is centred on the outline, so a width of 4 reaches 2 beyond it.
    if (m_strokeWidth > 0 && m_stroke.alpha() > 0) {
        QPen pen(m_stroke, m_strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->strokePath(outline, pen);
    }
}
