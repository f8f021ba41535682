// The progress line with a fake clock and a fake terminal: how often it is drawn, and its width.
#include "cli/TerminalProgress.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

class FakeTerminal : public ProgressTerminal {
public:
    int columns = 80;
    bool isDumb = false;
    QStringList writes;
    int width() const override { return columns; }
    bool dumb() const override { return isDumb; }
    void write(const QString& text) override { writes << text; }
};

struct Rig {
    FakeTerminal terminal;
    TerminalProgress::Clock::time_point now{};
    TerminalProgress progress{&terminal, [this] { return now; }};
};

// What a terminal shows of one redraw.
QString visible(QString text) {
    text.remove(u'\r');
    text.remove(QStringLiteral("\033[K"));
    return text;
}

const QString kDetail = QStringLiteral("7.2 MB of 16 MB \u00B7 1.2 MB/s");

} // namespace

class TestTerminalProgress : public QObject {
    Q_OBJECT
private slots:
    void redrawsAtMostTenTimesASecond() {
        Rig rig;
        // A report every 10 ms for two seconds, as a fast download sends them.
        for (int i = 0; i < 200; ++i) {
            rig.progress.show(i / 200.0, kDetail);
            rig.now += 10ms;
        }
        QCOMPARE(rig.terminal.writes.size(), 20);
        for (const QString& write : rig.terminal.writes) {
            QVERIFY(write.startsWith(u'\r'));
            QVERIFY(write.endsWith(QStringLiteral("\033[K")));
        }
        // Cleared, the next bar starts at once.
        rig.progress.clear();
        QCOMPARE(rig.terminal.writes.last(), QStringLiteral("\r\033[K"));
        rig.progress.show(0.1, kDetail);
        QCOMPARE(rig.terminal.writes.size(), 22);
    }

    void showsPercentAndTimeLeft() {
        Rig rig;
        rig.progress.show(0.2, kDetail); // a resumed download starts part way
        rig.now += 10s;
        rig.progress.show(0.6, kDetail);
        QCOMPARE(visible(rig.terminal.writes.last()),
                 QStringLiteral("[##############..........] 60% ") + kDetail +
                     QStringLiteral(" \u00B7 10 s left"));
        rig.now += 10s;
        rig.progress.show(std::nullopt, QStringLiteral("3 MB"));
        QCOMPARE(visible(rig.terminal.writes.last()),
                 QStringLiteral("[~~~~~~~~~~~~~~~~~~~~~~~~] 3 MB"));
    }

    void timeLeftWords_data() {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << 8.2 << "8 s left";
        QTest::newRow("minutes") << 200.0 << "3 min 20 s left";
        QTest::newRow("hours") << 3900.0 << "1 h 5 min left";
    }
    void timeLeftWords() {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(TerminalProgress::timeLeft(seconds), text);
    }

    // Never as wide as the terminal: a full last column wraps on some terminals.
    void fitsTheWidth_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("bar");
        QTest::newRow("wide") << 200 << true;
        QTest::newRow("standard") << 80 << true;
        QTest::newRow("narrow") << 50 << false;
        QTest::newRow("tiny") << 12 << false;
        QTest::newRow("one column") << 1 << false;
    }
    void fitsTheWidth() {
        QFETCH(int, columns);
        QFETCH(bool, bar);
        Rig rig;
        rig.terminal.columns = columns;
        rig.progress.show(0.0, kDetail);
        rig.now += 5s;
        rig.progress.show(0.5, kDetail);
        const QString line = visible(rig.terminal.writes.last());
        QVERIFY2(line.size() < columns || (columns == 1 && line.isEmpty()), qPrintable(line));
        QCOMPARE(line.startsWith(u'['), bar);
        QVERIFY(columns < 20 || line.contains(QStringLiteral("50%")));
    }

    void dumbTerminalGetsAPlainLineEveryFiveSeconds() {
        Rig rig;
        rig.terminal.isDumb = true;
        rig.progress.show(std::nullopt, QString()); // nothing known yet: nothing printed
        for (int i = 0; i <= 12; ++i) {
            rig.progress.show(i / 12.0, kDetail);
            rig.now += 1s;
        }
        rig.progress.clear();
        QCOMPARE(rig.terminal.writes.size(), 3); // at 0, 5 and 10 s
        for (const QString& write : rig.terminal.writes) {
            QVERIFY2(!write.contains(u'\033') && !write.contains(u'\r'), qPrintable(write));
            QVERIFY(write.endsWith(u'\n'));
            QVERIFY(!write.startsWith(u'['));
        }
        QVERIFY(rig.terminal.writes.at(1).startsWith(QStringLiteral("41% ")));
    }
};

QTEST_GUILESS_MAIN(TestTerminalProgress)
#include "tst_terminalprogress.moc"
