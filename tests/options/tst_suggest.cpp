/*
 * Checks which known word Suggest::closest offers for a mistyped one, and when it offers none.
 * Each row pairs a candidate list, commands or options, with a typed word and the expected answer;
 * closest() runs the lookup and compares.
 */
#include "options/Suggest.h"

#include <QtTest>

class TestSuggest : public QObject {
    Q_OBJECT
private slots:
    void closest_data() {
        const QStringList commands{"play",     "add-game", "check-update", "update",
                                   "use-ares", "reset",    "status",       "help"};
        const QStringList options{"--fullscreen", "--no-fullscreen", "--details", "--quiet",
                                  "--json",       "--help",          "--version", "--yes"};
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("expected"); // empty: no suggestion
        QTest::newRow("swapped letters") << commands << "paly"
                                         << "play";
        QTest::newRow("missing letter") << commands << "updte"
                                        << "update";
        // Two letters are missing, but the word is the beginning of exactly one command, which is
        // enough.
        QTest::newRow("begun word") << commands << "stat"
                                    << "status";
        // "chek-update" is one letter short of "check-update" and five letters longer than
        // "update", so the nearer one has to win although both share the ending.
        QTest::newRow("nearest of two") << commands << "chek-update"
                                        << "check-update";
        QTest::newRow("unrelated") << commands << "frobnicate"
                                   << "";
        // "u" begins both "update" and "use-ares". With two equal claims nothing is suggested.
        QTest::newRow("ambiguous start") << commands << "u"
                                         << "";
        // One more dash gives "--fullscreen", while "--no-fullscreen" would need four more
        // characters.
        QTest::newRow("one dash") << options << "-fullscreen"
                                  << "--fullscreen";
        QTest::newRow("typo in option") << options << "--fulscreen"
                                        << "--fullscreen";
        QTest::newRow("letter option") << options << "-x"
                                       << "";
        // None of the four capitals equals its small letter, so the match depends on ignoring
        // case.
        QTest::newRow("case") << commands << "PLAY"
                              << "play";
    }
    void closest() {
        QFETCH(QStringList, candidates);
        QFETCH(QString, word);
        QFETCH(QString, expected);
        // An absent suggestion is turned into the empty string that the expected column uses for
        // it.
        QCOMPARE(Suggest::closest(word, candidates).value_or(QString()), expected);
    }
};

QTEST_GUILESS_MAIN(TestSuggest)
#include "tst_suggest.moc"
