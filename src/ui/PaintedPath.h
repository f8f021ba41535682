#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// An antialiased vector outline, filled and/or stroked, painted once into a texture and
// repainted only when its size or look changes. The window's few shapes are small and
// static, so this costs far less at start-up than multisampled layers would.
class PaintedPath : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Absolute SVG path data made of M, L, C and Z, in the item's coordinates.
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY lookChanged)
    // When valid, the fill runs from fillColor at the top edge to this at the bottom edge.
    Q_PROPERTY(
        QColor fillBottomColor READ fillBottomColor WRITE setFillBottomColor NOTIFY lookChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY lookChanged)
    // Round caps and joins; 0 draws no stroke.
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY lookChanged)

public:
    explicit PaintedPath(QQuickItem* parent = nullptr);

    QString path() const { return m_source; }
    void setPath(const QString& source);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color);
    QColor fillBottomColor() const { return m_fillBottom; }
    void setFillBottomColor(const QColor& color);
    QColor strokeColor() const { return m_stroke; }
    void setStrokeColor(const QColor& color);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);

    void paint(QPainter* painter) override;

    // The outline of SVG path data; nullopt when it holds anything but M, L, C, Z and numbers.
    static std::optional<QPainterPath> parse(const QString& source);

signals:
    void pathChanged();
    void lookChanged();

private:
    void changeLook();

    QString m_source;
    QPainterPath m_outline;
    QColor m_fill = Qt::transparent;
    QColor m_fillBottom;
    QColor m_stroke = Qt::transparent;
    qreal m_strokeWidth = 0;
};
