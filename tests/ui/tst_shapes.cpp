// The smooth-cornered rectangle's outline: where its corners run, how they ease in on short
// sides, and the points themselves against reference outlines.
#include "ContinuousRect.h"
#include "PaintedPath.h"

#include <QtMath>
#include <QtTest>

namespace {
// The outline's points in order: the move, then the ends and controls of each line and curve.
QList<QPointF> points(const QPainterPath& path) {
    QList<QPointF> out;
    // QPainterPath stores a cubic as three elements, two controls and the end, so a plain walk
    // over the elements yields the control points too.
    for (int n = 0; n < path.elementCount(); ++n)
        out << QPointF(path.elementAt(n));
    return out;
}
} // namespace

// Qt Test runs each slot once for every row of the _data slot of the same name. A failed check
// returns from the slot, so later lines rely on the earlier ones.
class TestShapes : public QObject {
    Q_OBJECT

private slots:
    // The top right corner crosses its diagonal where a circle of the radius it is drawn with
    // would; `reach` is how far the corner runs along each side.
    void cornerKeepsItsRadius_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("radius");
        // The radius after limiting: at most half the shorter side and at least zero.
        QTest::addColumn<qreal>("drawn");
        QTest::addColumn<qreal>("reach");
        // Two full reaches take 2 * 33.63 = 67.26 of the side of 80, so the corner keeps its whole
        // length of 1.52866483 times the radius.
        QTest::newRow("roomy head") << QSizeF(90, 80) << 22.0 << 22.0 << 22 * 1.52866483;
        // The full reach would be 14 * 1.5287 = 21.4, but two of those do not fit in 36, so it is
        // cut to half the height. The radius of 14 is below 18 and stays.
        QTest::newRow("short face plate") << QSizeF(70, 36) << 14.0 << 14.0 << 18.0;
        QTest::newRow("radius over half the side") << QSizeF(20, 20) << 14.0 << 10.0 << 10.0;
        // Half of 16 limits both radius and reach to 8, on the long sides too, which leaves the
        // top edge straight from 8 to 52.
        QTest::newRow("over half the shorter side") << QSizeF(60, 16) << 30.0 << 8.0 << 8.0;
        QTest::newRow("radius 0") << QSizeF(40, 30) << 0.0 << 0.0 << 0.0;
        QTest::newRow("negative radius") << QSizeF(40, 30) << -5.0 << 0.0 << 0.0;
    }
    void cornerKeepsItsRadius() {
        QFETCH(QSizeF, size);
        QFETCH(qreal, radius);
        QFETCH(qreal, drawn);
        QFETCH(qreal, reach);
        const QPainterPath outline = ContinuousRect::outline(size, radius);
        // The outline starts on the top edge where the top left corner ends.
        QVERIFY(!outline.isEmpty());
        QVERIFY2(qAbs(outline.elementAt(0).x - reach) < 0.01,
                 qPrintable(QString::number(outline.elementAt(0).x)));
        QCOMPARE(outline.elementAt(0).y, 0.0);
        // Just inside and just outside the circle's point on the diagonal.
        const qreal inset = drawn * (1 - M_SQRT1_2);
        // For the 90 by 80 row the inset is 22 * 0.2929 = 6.44, which puts the point at (83.56,
        // 6.44). y grows downwards, so inward moves left and down. With radius 0 the point is the
        // rectangle's own corner.
        const QPointF onCircle(size.width() - inset, inset), inward(-0.05, 0.05);
        QVERIFY(outline.contains(onCircle + inward));
        QVERIFY(!outline.contains(onCircle - inward));
        // Control points count as well: a cubic stays within the hull of its four points, so if
        // they lie in the rectangle the whole curve does.
        for (const QPointF& point : points(outline))
            QVERIFY2(point.x() >= 0 && point.x() <= size.width() && point.y() >= 0 &&
                         point.y() <= size.height(),
                     qPrintable(QStringLiteral("%1, %2").arg(point.x()).arg(point.y())));
    }

    // Every point of the outline, to three decimals, for the full curve, a corner easing in, a
    // plain arc and square corners.
    void outlineMatchesTheReference_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<QString>("reference");
        // 33.631 is 22 * 1.52866483 rounded, and the top runs straight to 90 - 33.631 = 56.369.
        // Each corner is a middle curve between two easing curves, joined by short lines.
        QTest::newRow("full curve")
            << QSizeF(90, 80) << 22.0
            << "M 33.631 0.000 L 56.369 0.000 C 66.053 0.000 70.895 0.486 75.261 1.441 L 76.107 "
               "1.648 C 81.798 3.719 86.281 8.202 88.352 13.893 L 88.559 14.739 C 89.514 19.105 "
               "90.000 23.947 90.000 33.631 L 90.000 46.369 C 90.000 56.053 89.514 60.895 88.559 "
               "65.261 L 88.352 66.107 C 86.281 71.798 81.798 76.281 76.107 78.352 L 75.261 "
               "78.559 C 70.895 79.514 66.053 80.000 56.369 80.000 L 33.631 80.000 C 23.947 "
               "80.000 19.105 79.514 14.739 78.559 L 13.893 78.352 C 8.202 76.281 3.719 71.798 "
               "1.648 66.107 L 1.441 65.261 C 0.486 60.895 0.000 56.053 0.000 46.369 L 0.000 "
               "33.631 C 0.000 23.947 0.486 19.105 1.441 14.739 L 1.648 13.893 C 3.719 8.202 "
               "8.202 3.719 13.893 1.648 L 14.739 1.441 C 19.105 0.486 23.947 0.000 33.631 0.000 "
               "Z";
        // The reach is 18 on the long sides too, so the top is straight from 18 to 52, while the
        // corners on the right meet at y = 18 with nothing between them.
        QTest::newRow("easing in")
            << QSizeF(70, 36) << 14.0
            << "M 18.000 0.000 L 52.000 0.000 C 56.060 0.000 58.450 0.291 60.640 0.863 L 61.169 "
               "1.024 C 64.768 2.390 67.610 5.232 68.976 8.831 L 69.137 9.360 C 69.709 11.550 "
               "70.000 13.940 70.000 18.000 L 70.000 18.000 C 70.000 22.060 69.709 24.450 69.137 "
               "26.640 L 68.976 27.169 C 67.610 30.768 64.768 33.610 61.169 34.976 L 60.640 "
               "35.137 C 58.450 35.709 56.060 36.000 52.000 36.000 L 18.000 36.000 C 13.940 "
               "36.000 11.550 35.709 9.360 35.137 L 8.831 34.976 C 5.232 33.610 2.390 30.768 "
               "1.024 27.169 L 0.863 26.640 C 0.291 24.450 0.000 22.060 0.000 18.000 L 0.000 "
               "18.000 C 0.000 13.940 0.291 11.550 0.863 9.360 L 1.024 8.831 C 2.390 5.232 5.232 "
               "2.390 8.831 1.024 L 9.360 0.863 C 11.550 0.291 13.940 0.000 18.000 0.000 Z";
        QTest::newRow("plain arc")
            << QSizeF(20, 20) << 14.0
            << "M 10.000 0.000 L 10.000 0.000 C 11.134 0.000 12.261 0.193 13.330 0.571 L 13.701 "
               "0.710 C 16.252 1.726 18.274 3.748 19.290 6.299 L 19.429 6.670 C 19.807 7.739 "
               "20.000 8.866 20.000 10.000 L 20.000 10.000 C 20.000 11.134 19.807 12.261 19.429 "
               "13.330 L 19.290 13.701 C 18.274 16.252 16.252 18.274 13.701 19.290 L 13.330 "
               "19.429 C 12.261 19.807 11.134 20.000 10.000 20.000 L 10.000 20.000 C 8.866 "
               "20.000 7.739 19.807 6.670 19.429 L 6.299 19.290 C 3.748 18.274 1.726 16.252 "
               "0.710 13.701 L 0.571 13.330 C 0.193 12.261 0.000 11.134 0.000 10.000 L 0.000 "
               "10.000 C 0.000 8.866 0.193 7.739 0.571 6.670 L 0.710 6.299 C 1.726 3.748 3.748 "
               "1.726 6.299 0.710 L 6.670 0.571 C 7.739 0.193 8.866 0.000 10.000 0.000 Z";
        // Each corner shrinks to a single point, yet the reference keeps the same sequence of
        // commands as the other rows.
        QTest::newRow("square corners")
            << QSizeF(40, 40) << 0.0
            << "M 0 0 L 40 0 C 40 0 40 0 40 0 L 40 0 C 40 0 40 0 40 0 L 40 0 C 40 0 40 0 40 0 "
               "L 40 40 C 40 40 40 40 40 40 L 40 40 C 40 40 40 40 40 40 L 40 40 C 40 40 40 40 "
               "40 40 L 0 40 C 0 40 0 40 0 40 L 0 40 C 0 40 0 40 0 40 L 0 40 C 0 40 0 40 0 40 "
               "L 0 0 C 0 0 0 0 0 0 L 0 0 C 0 0 0 0 0 0 L 0 0 C 0 0 0 0 0 0 Z";
    }
    void outlineMatchesTheReference() {
        QFETCH(QSizeF, size);
        QFETCH(qreal, radius);
        QFETCH(QString, reference);
        const std::optional<QPainterPath> expected = PaintedPath::parse(reference);
        QVERIFY(expected);
        const QPainterPath actual = ContinuousRect::outline(size, radius);
        // The loop reads both paths with one index, so the counts must agree first; a shorter
        // reference would be read past its end.
        QCOMPARE(actual.elementCount(), expected->elementCount());
        for (int n = 0; n < actual.elementCount(); ++n) {
            const QPainterPath::Element got = actual.elementAt(n), want = expected->elementAt(n);
            const QString where = QStringLiteral("point %1: %2, %3 instead of %4, %5")
                                      .arg(n)
                                      .arg(got.x)
                                      .arg(got.y)
                                      .arg(want.x)
                                      .arg(want.y);
            // A line's end and a curve's control can share coordinates, so the kind of element is
            // compared too.
            QCOMPARE(got.type, want.type);
            // The reference is rounded to three decimals and can itself be off by 0.0005; the
            // remaining 0.0001 covers floating-point noise.
            QVERIFY2(qAbs(got.x - want.x) <= 0.0006 && qAbs(got.y - want.y) <= 0.0006,
                     qPrintable(where));
        }
    }

    void emptyWithoutArea_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("no width") << QSizeF(0, 40);
        QTest::newRow("no height") << QSizeF(40, 0);
        QTest::newRow("negative width") << QSizeF(-10, 40);
        QTest::newRow("nothing") << QSizeF(0, 0);
    }
    void emptyWithoutArea() {
        QFETCH(QSizeF, size);
        // The radius is 12 for every row, so the empty path comes from the size. A zero radius
        // alone still gives an outline, as the "radius 0" row shows.
        QVERIFY(ContinuousRect::outline(size, 12).isEmpty());
    }
};

// QPainterPath needs no QGuiApplication, so a core application is enough and no display is
// required.
QTEST_GUILESS_MAIN(TestShapes)

#include "tst_shapes.moc"
