/*
 * Parses path data once, when the text is set, and keeps the outline for later repaints.
 */
#include "PaintedPath.h"

#include <QStringView>
#include <QtDebug>

PaintedPath::PaintedPath(QQuickItem* parent) : PaintedShape(parent) {}

std::optional<QPainterPath> PaintedPath::parse(const QString& source) {
    QPainterPath outline;
    const QList<QStringView> tokens = QStringView(source).split(u' ', Qt::SkipEmptyParts);
    // Shared by the loop and the lambda, so reading a command's numbers leaves it at the next
    // command.
    qsizetype at = 0;
    // Reads `count` numbers after a command; false at the end or on anything not a number.
    auto numbers = [&](int count, qreal* out) {
        for (int n = 0; n < count; ++n) {
            if (at >= tokens.size()) return false;
            bool ok = false;
            // Tokens are split at spaces only, so "M0,0" is a single unknown command; "M 0 0"
            // parses.
            out[n] = tokens[at++].toDouble(&ok);
            if (!ok) return false;
        }
        return true;
    };
    while (at < tokens.size()) {
        const QStringView command = tokens[at++];
        qreal v[6];
        // A known letter with too few numbers matches no later branch either and ends in nullopt.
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
    // Unreadable data clears the previous shape, while m_source keeps the new text, so setting it
    // again does not repeat the warning.
    m_outline = outline.value_or(QPainterPath());
    emit pathChanged();
    update();
}
