#include "cli/TerminalText.h"

#include <QtTest>

class TestTerminalText : public QObject {
    Q_OBJECT
private slots:
    void clean_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("printed");
        const QString r(QChar::ReplacementCharacter);
        QTest::newRow("clear screen") << QStringLiteral("v1\x1b[2J") << "v1" + r + "[2J";
        QTest::newRow("window title")
            << QStringLiteral("\x1b]0;owned\x07v2") << r + "]0;owned" + r + "v2";
        QTest::newRow("NUL inside") << QString::fromUtf16(u"a\0b", 3) << "a" + r + "b";
        QTest::newRow("carriage return") << QStringLiteral("ok\rfake") << "ok" + r + "fake";
        QTest::newRow("every C0 but tab and line feed")
            << QStringLiteral("\x01\x08\x0b\x0c\x1f") << QString(5, QChar::ReplacementCharacter);
        QTest::newRow("DEL") << QStringLiteral("a\x7f") << "a" + r;
        QTest::newRow("C1 CSI and the C1 ends")
            << QString::fromUtf16(u"\u009b31m\u0080\u009f") << r + "31m" + r + r;
        QTest::newRow("tab and line feed stay")
            << QStringLiteral("a\tb\nc") << QStringLiteral("a\tb\nc");
        QTest::newRow("printable text stays")
            << QString::fromUtf16(u"\u00a0caf\u00e9 \u201cv147\u201d \U0001F3AE \uFFFD")
            << QString::fromUtf16(u"\u00a0caf\u00e9 \u201cv147\u201d \U0001F3AE \uFFFD");
        QTest::newRow("empty") << QString() << QString();
    }
    void clean() {
        QFETCH(QString, text);
        QFETCH(QString, printed);
        QCOMPARE(TerminalText::clean(text), printed);
    }
};

QTEST_APPLESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
