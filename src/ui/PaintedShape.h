#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// An antialiased vector outline, filled and/or stroked, painted once into a texture and
// repainted only when its size or look changes. The window's few shapes are small and
// static, so this costs far less at start-up than multisampled layers would. Subclasses say
// where the outline comes from.
class PaintedShape : public QQuickPaintedItem {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY lookChanged)
    // When valid, the fill runs from fillColor at the top edge to this at the bottom edge.
    Q_PROPERTY(
        QColor fillBottomColor READ fillBottomColor WRITE setFillBottomColor NOTIFY lookChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY lookChanged)
    // Round caps and joins; 0 draws no stroke.
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY lookChanged)

public:
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor& color);
    QColor fillBottomColor() const { return m_fillBottom; }
    void setFillBottomColor(const QColor& color);
    QColor strokeColor() const { return m_stroke; }
    void setStrokeColor(const QColor& color);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);

    void paint(QPainter* painter) final;

signals:
    void lookChanged();

protected:
    explicit PaintedShape(QQuickItem* parent);

    // The outline in the item's coordinates, asked for on every repaint.
    virtual QPainterPath currentOutline() = 0;

private:
    void changeLook();

    QColor m_fill = Qt::transparent;
    QColor m_fillBottom;
    QColor m_stroke = Qt::transparent;
    qreal m_strokeWidth = 0;
};
