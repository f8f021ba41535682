#include "PaintedPath.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QStringView>
#include <QtDebug>

PaintedPath::PaintedPath(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

std::optional<QPainterPath> PaintedPath::parse(const QString& source) {
    QPainterPath outline;
    const QList<QStringView> tokens = QStringView(source).split(u' ', Qt::SkipEmptyParts);
    qsizetype at = 0;
    // Reads `count` numbers after a command; false at the end or on anything not a number.
    auto numbers = [&](int count, qreal* out) {
        for (int n = 0; n < count; ++n) {
            if (at >= tokens.size()) return false;
            bool ok = false;
            out[n] = tokens[at++].toDouble(&ok);
            if (!ok) return false;
        }
        return true;
    };
    while (at < tokens.size()) {
        const QStringView command = tokens[at++];
        qreal v[6];
        if (command == u"M" && numbers(2, v))
            outline.moveTo(v[0], v[1]);
        else if (command == u"L" && numbers(2, v))
            outline.lineTo(v[0], v[1]);
        else if (command == u"C" && numbers(6, v))
            outline.cubicTo(v[0], v[1], v[2], v[3], v[4], v[5]);
        else if (command == u"Z")
            outline.closeSubpath();
        else
            return std::nullopt;
    }
    return outline;
}

void PaintedPath::setPath(const QString& source) {
    if (source == m_source) return;
    m_source = source;
    const std::optional<QPainterPath> outline = parse(source);
    if (!outline) qWarning() << "PaintedPath: path data it cannot draw:" << source;
    m_outline = outline.value_or(QPainterPath());
    emit pathChanged();
    update();
}

void PaintedPath::setFillColor(const QColor& color) {
    if (color == m_fill) return;
    m_fill = color;
    changeLook();
}

void PaintedPath::setFillBottomColor(const QColor& color) {
    if (color == m_fillBottom) return;
    m_fillBottom = color;
    changeLook();
}

void PaintedPath::setStrokeColor(const QColor& color) {
    if (color == m_stroke) return;
    m_stroke = color;
    changeLook();
}

void PaintedPath::setStrokeWidth(qreal width) {
    if (qFuzzyCompare(width, m_strokeWidth)) return;
    m_strokeWidth = width;
    changeLook();
}

void PaintedPath::changeLook() {
    emit lookChanged();
    update();
}

void PaintedPath::paint(QPainter* painter) {
    if (m_outline.isEmpty()) return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (m_fillBottom.isValid()) {
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, m_fill);
        gradient.setColorAt(1, m_fillBottom);
        painter->fillPath(m_outline, gradient);
    } else if (m_fill.alpha() > 0) {
        painter->fillPath(m_outline, m_fill);
    }
    if (m_strokeWidth > 0 && m_stroke.alpha() > 0) {
        QPen pen(m_stroke, m_strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter->strokePath(m_outline, pen);
    }
}
