/*
 * Feeds strings holding control and formatting characters to two filters and compares the results
 * exactly. TerminalText::clean keeps tabs and line feeds, while OutsideText::oneLine also replaces
 * the line feed, since its result must stay within one line. Both put one U+FFFD in place of each
 * character they refuse and leave the text around it as it was.
 */
#include "cli/TerminalText.h"
#include "platform/OutsideText.h"

#include <QtTest>

class TestTerminalText : public QObject {
    Q_OBJECT
private slots:
    void clean_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        const QString r(QChar::ReplacementCharacter);
        // Only the ESC is replaced; "[2J" stays as plain text, which does nothing without it.
        QTest::newRow("clear screen") << QStringLiteral("v1\x1b[2J") << "v1" + r + "[2J";
        QTest::newRow("window title")
            << QStringLiteral("\x1b]0;owned\x07v2") << r + "]0;owned" + r + "v2";
        // The length 3 carries the NUL through; without it fromUtf16 would stop at "a".
        QTest::newRow("NUL inside") << QString::fromUtf16(u"a\0b", 3) << "a" + r + "b";
        QTest::newRow("carriage return") << QStringLiteral("ok\rfake") << "ok" + r + "fake";
        // 0x08 and 0x0B border tab (0x09) and line feed (0x0A), which stay. Five characters give
        // five marks: a run is not merged.
        QTest::newRow("every C0 but tab and line feed")
            << QStringLiteral("\x01\x08\x0b\x0c\x1f") << QString(5, QChar::ReplacementCharacter);
        QTest::newRow("DEL") << QStringLiteral("a\x7f") << "a" + r;
        QTest::newRow("C1 CSI and the C1 ends")
            << QString::fromUtf16(u"\u009b31m\u0080\u009f") << r + "31m" + r + r;
        QTest::newRow("tab and line feed stay")
            << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
        // U+00A0 is the first character past C1, and U+1F3AE is a surrogate pair whose halves must
        // both survive.
        QTest::newRow("printable text stays")
            << QString::fromUtf16(u"\u00a0caf\u00e9 \u201cv147\u201d \U0001F3AE \uFFFD")
            << QString::fromUtf16(u"\u00a0caf\u00e9 \u201cv147\u201d \U0001F3AE \uFFFD");
        QTest::newRow("separators and bidirectional controls")
            << QString::fromUtf16(u"a\u2028b\u2029c\u202Ed\u2067e")
            << "a" + r + "b" + r + "c" + r + "d" + r + "e";
        QTest::newRow("empty") << QString() << QString();
    }
    void clean() {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        QCOMPARE(TerminalText::clean(text), printed);
    }

    // Outside text inside one of our lines: nothing in it starts a line or reorders it.
    void oneLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString r(QChar::ReplacementCharacter);
        const struct {
            const char* name;
            char16_t c;
        } hazards[] = {{"LF", u'\n'},   {"CR", u'\r'},   {"NEL", 0x0085}, {"LS", 0x2028},
                       {"PS", 0x2029},  {"LRE", 0x202A}, {"RLE", 0x202B}, {"PDF", 0x202C},
                       {"LRO", 0x202D}, {"RLO", 0x202E}, {"LRI", 0x2066}, {"RLI", 0x2067},
                       {"FSI", 0x2068}, {"PDI", 0x2069}, {"ESC", 0x1b},   {"DEL", 0x7f},
                       {"LRM", 0x200E}, {"RLM", 0x200F}, {"ALM", 0x061C}};
        // With LF, an unfiltered "v1\nEmulator: /x" would print a second line that looks like the
        // program's own.
        for (const auto& hazard : hazards)
            QTest::newRow(hazard.name)
                << QStringLiteral("v1") + QChar(hazard.c) + QStringLiteral("Emulator: /x")
                << "v1" + r + "Emulator: /x";
        // Neighbours of the replaced ranges, marks that only join or order, and tab stay.
        const QString kept = QString::fromUtf16(u"a\tb\u2027\u202F\u2065\u206A\u200D\u061Bc");
        // U+2027 and U+202F enclose U+2028 to U+202E, U+2065 and U+206A enclose U+2066 to U+2069,
        // and U+200D and U+061B come just before LRM and ALM.
        QTest::newRow("what stays") << kept << kept;
    }
    void oneLine() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(OutsideText::oneLine(text), shown);
    }
};

// No QCoreApplication exists here, so both filters have to work without one.
QTEST_APPLESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
