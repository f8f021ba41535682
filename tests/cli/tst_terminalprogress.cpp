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

// A screen that rewraps its lines when its width changes, as tmux and most terminal emulators
// do: each line as written, and the cursor as a place in one of them. It knows the few
// controls the progress line uses.
class Screen {
public:
    explicit Screen(int width) : m_width(width) {}
    void resize(int width) { m_width = width; }
    void write(const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'\033') {
                qsizetype end = i + 2;
                while (end < text.size() && !text.at(end).isLetter())
                    ++end;
                control(text.mid(i + 2, end - i - 2).toInt(), text.at(end));
                i = end;
            } else if (c == u'\r') {
                m_at -= m_at % m_width;
            } else if (c == u'\n') {
                m_lines.insert(++m_line, QString());
                m_at = 0;
            } else {
                QString& line = m_lines[m_line];
                if (line.size() < m_at) line += QString(m_at - line.size(), u' ');
                line.replace(m_at++, 1, c);
            }
        }
    }
    // What it shows, row by row, without trailing blanks.
    QStringList rows() const {
        QStringList rows;
        for (const QString& line : m_lines) {
            for (qsizetype at = 0; at == 0 || at < line.size(); at += m_width)
                rows << line.mid(at, m_width);
        }
        for (QString& row : rows) {
            while (row.endsWith(u' '))
                row.chop(1);
        }
        return rows;
    }

private:
    void control(int count, QChar command) {
        QString& line = m_lines[m_line];
        if (command == u'K') { // to the end of the row
            const qsizetype rowEnd = (m_at / m_width + 1) * m_width;
            for (qsizetype i = m_at; i < std::min(rowEnd, line.size()); ++i)
                line[i] = u' ';
        } else if (command == u'J') { // to the end of the screen
            line.truncate(m_at);
            while (m_lines.size() > m_line + 1)
                m_lines.removeLast();
        } else if (command == u'A') { // rows up, within this line or into those above
            for (int n = 0; n < std::max(count, 1); ++n) {
                if (m_at >= m_width) {
                    m_at -= m_width;
                } else if (m_line > 0) {
                    const qsizetype column = m_at;
                    --m_line;
                    m_at =
                        std::max<qsizetype>(0, (m_lines[m_line].size() - 1) / m_width) * m_width +
                        column;
                }
            }
        }
    }

    int m_width;
    QStringList m_lines{QString()};
    qsizetype m_line = 0;
    qsizetype m_at = 0;
};

class ScreenTerminal : public ProgressTerminal {
public:
    explicit ScreenTerminal(int columns) : columns(columns), screen(columns) {}
    int columns;
    Screen screen;
    int width() const override { return columns; }
    bool dumb() const override { return false; }
    void write(const QString& text) override { screen.write(text); }
    void resize(int to) {
        columns = to;
        screen.resize(to);
    }
};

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
        rig.progress.show(0.2, kDetail);
        rig.now += 10s;
        rig.progress.show(0.6, kDetail, 10.0);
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
        rig.progress.show(0.5, kDetail, 5.0);
        const QString line = visible(rig.terminal.writes.last());
        QVERIFY2(line.size() < columns || (columns == 1 && line.isEmpty()), qPrintable(line));
        QCOMPARE(line.startsWith(u'['), bar);
        QVERIFY(columns < 20 || line.contains(QStringLiteral("50%")));
    }

    // A narrow line drops the time left, then the speed, before it cuts anything.
    void dropsWholePartsWhenNarrow_data() {
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("line");
        const QString all = QStringLiteral("60% ") + kDetail + QStringLiteral(" \u00B7 10 s left");
        QTest::newRow("80") << 80 << QStringLiteral("[##############..........] ") + all;
        QTest::newRow("60") << 60 << QStringLiteral("[########......] ") + all;
        QTest::newRow("50") << 50 << all;
        QTest::newRow("40") << 40 << QStringLiteral("60% ") + kDetail;
        QTest::newRow("25") << 25 << QStringLiteral("60% 7.2 MB of 16 MB");
        QTest::newRow("12") << 12 << QStringLiteral("60% 7.2 MB\u2026");
    }
    void dropsWholePartsWhenNarrow() {
        QFETCH(int, columns);
        QFETCH(QString, line);
        Rig rig;
        rig.terminal.columns = columns;
        rig.progress.show(0.2, kDetail);
        rig.now += 10s;
        rig.progress.show(0.6, kDetail, 10.0);
        QCOMPARE(visible(rig.terminal.writes.last()), line);
    }

    // A terminal made narrower or wider while the bar is shown: the bar is drawn again at the
    // new width, with nothing left of the old one and the lines above it untouched.
    void redrawsCleanlyAfterAWidthChange_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("80 to 40") << 80 << 40;
        QTest::newRow("80 to 25") << 80 << 25;
        QTest::newRow("60 to 12") << 60 << 12;
        QTest::newRow("40 to 80") << 40 << 80;
    }
    void redrawsCleanlyAfterAWidthChange() {
        QFETCH(int, from);
        QFETCH(int, to);
        ScreenTerminal terminal(from);
        TerminalProgress::Clock::time_point now{};
        TerminalProgress progress(&terminal, [&] { return now; });
        terminal.write(QStringLiteral("Getting Ares\n"));
        progress.show(0.2, kDetail);
        now += 10s;
        progress.show(0.6, kDetail, 10.0);
        QCOMPARE(terminal.screen.rows().size(), 2);
        const QString before = terminal.screen.rows().last();

        terminal.resize(to);
        progress.resized();
        now += 50ms; // the next report, too soon for a redraw of its own
        progress.show(0.6, kDetail, 10.0);
        const QStringList rows = terminal.screen.rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first(), QStringLiteral("Getting Ares"));
        QVERIFY2(rows.last().size() < to, qPrintable(rows.last()));
        QVERIFY(rows.last().startsWith(to >= 60 ? QStringLiteral("[") : QStringLiteral("60%")));
        QVERIFY(to < from || rows.last().size() >= before.size());
    }

    // Widths that change faster than their signals arrive, with bars drawn in between at a width
    // the program has not yet heard of: nothing stale is left however the two interleave.
    void fastWidthChangesLeaveNothingStale_data() {
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<bool>("drawBetween"); // a report arrives before each signal
        QTest::newRow("100, 50, 25, signals late") << QList<int>{100, 50, 25} << false;
        QTest::newRow("100, 50, 25, bars in between") << QList<int>{100, 50, 25} << true;
        QTest::newRow("100, 30, 90, 20, bars in between") << QList<int>{100, 30, 90, 20} << true;
    }
    void fastWidthChangesLeaveNothingStale() {
        QFETCH(QList<int>, widths);
        QFETCH(bool, drawBetween);
        ScreenTerminal terminal(widths.first());
        TerminalProgress::Clock::time_point now{};
        TerminalProgress progress(&terminal, [&] { return now; });
        terminal.write(QStringLiteral("Getting Ares\n"));
        progress.show(0.6, kDetail, 10.0);
        int pending = 0; // SIGWINCHes not yet handled
        for (const int width : widths.mid(1)) {
            terminal.resize(width);
            ++pending;
            if (drawBetween) {
                now += 1s;
                progress.show(0.7, kDetail, 9.0);
            }
        }
        for (; pending > 0; --pending)
            progress.resized();
        const QStringList rows = terminal.screen.rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.first(), QStringLiteral("Getting Ares"));
        QVERIFY2(rows.last().size() < widths.last(), qPrintable(rows.last()));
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
