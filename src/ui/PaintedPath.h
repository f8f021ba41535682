#pragma once

#include "PaintedShape.h"

#include <QPainterPath>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// A fixed shape given as path data, for the window's constant glyphs.
class PaintedPath : public PaintedShape {
    Q_OBJECT
    QML_ELEMENT
    // Absolute SVG path data made of M, L, C and Z, in the item's coordinates.
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)

public:
    explicit PaintedPath(QQuickItem* parent = nullptr);

    QString path() const { return m_source; }
    void setPath(const QString& source);

    // The outline of SVG path data; nullopt when it holds anything but M, L, C, Z and numbers.
    static std::optional<QPainterPath> parse(const QString& source);

signals:
    void pathChanged();

protected:
    QPainterPath currentOutline() override { return m_outline; }

private:
    QString m_source;
    QPainterPath m_outline;
};
