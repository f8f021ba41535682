/*
 * Checks what CliOptions::parse makes of a command line, one argument list at a time and without
 * starting the program. Rows in the data functions carry the words and the expected outcome; the
 * test function of the same name without the suffix runs once per row, parses the words and
 * compares the fields of the returned value. A command line is either wrong, shown by a non-empty
 * usageError, or it yields a command, an argument and flags. Help is checked apart because it has
 * to hold even where the other words would be an error.
 */
#include "options/CliOptions.h"

#include <QtTest>

using Command = CliOptions::Command;
using Answer = CliOptions::OfferAnswer;

class TestCliOptions : public QObject {
    Q_OBJECT
private slots:
    // The words in args leave out the program's own name. In rows that expect a usage error, the
    // command and argument columns serve the reader only: parse() returns before it compares them.
    void parse_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("usageError");
        QTest::newRow("window") << QStringList{} << int(Command::Window) << "" << false;
        // Four kinds of words have to be passed over here: a Qt option with a value, that value, a
        // Qt option without one, and an address option with its URL. If "offscreen" were not tied
        // to "-platform", it would be read as a command and refused like "frob" below.
        QTest::newRow("window with Qt's options")
            << QStringList{"-platform", "offscreen", "-reverse", "--game-page",
                           "http://127.0.0.1:1/rivvet64"}
            << int(Command::Window) << "" << false;
        QTest::newRow("play a ROM")
            << QStringList{"play", "/roms/a.v64"} << int(Command::Play) << "/roms/a.v64" << false;
        // The "--" ends the options, so a path that begins with a dash reaches argument unchanged
        // instead of failing as an unknown option.
        QTest::newRow("path after --") << QStringList{"add-game", "--", "-odd.z64"}
                                       << int(Command::AddGame) << "-odd.z64" << false;
        // The value is consumed together with its option, which leaves "status" as the first plain
        // word and so as the command.
        QTest::newRow("address option takes its value")
            << QStringList{"--github-api", "http://127.0.0.1:2", "status"} << int(Command::Status)
            << "" << false;
        QTest::newRow("unknown command")
            << QStringList{"frob"} << int(Command::Window) << "" << true;
        QTest::newRow("unknown option")
            << QStringList{"status", "--frob"} << int(Command::Status) << "" << true;
        QTest::newRow("missing path")
            << QStringList{"use-ares"} << int(Command::UseAres) << "" << true;
        // One path is the limit for play; a second is refused rather than dropped.
        QTest::newRow("two ROMs") << QStringList{"play", "a", "b"} << int(Command::Play) << ""
                                  << true;
        // The two flags give contradicting answers to the same offer, so neither wins by its
        // position.
        QTest::newRow("both answers") << QStringList{"play", "--use-existing", "--download"}
                                      << int(Command::Play) << "" << true;
        QTest::newRow("answer without play")
            << QStringList{"status", "--download"} << int(Command::Status) << "" << true;
        QTest::newRow("--yes without reset")
            << QStringList{"update", "--yes"} << int(Command::Update) << "" << true;
        // Any existing file will do: this program's own.
        const QString file = QCoreApplication::applicationFilePath();
        // With no command word, an existing file becomes the argument of the Window command. The
        // check is made against the real disk, hence a path that is sure to exist; --fullscreen
        // beside it does no harm.
        QTest::newRow("a file alone opens the window")
            << QStringList{"--fullscreen", file} << int(Command::Window) << file << false;
        // The same path with a suffix names nothing on disk, so the word falls back to being an
        // unknown command.
        QTest::newRow("a missing file is no command")
            << QStringList{file + ".gone"} << int(Command::Window) << "" << true;
        // Existing is not enough: a folder exists too and still has to be refused.
        QTest::newRow("a folder is no command")
            << QStringList{QCoreApplication::applicationDirPath()} << int(Command::Window) << ""
            << true;
        QTest::newRow("a file and more")
            << QStringList{file, file} << int(Command::Window) << "" << true;
        QTest::newRow("a file with a command's option")
            << QStringList{file, "--yes"} << int(Command::Window) << "" << true;
        QTest::newRow("address option without value")
            << QStringList{"--game-page"} << int(Command::Window) << "" << true;
        // Dots and underscores are allowed in the NAME part. The value is also not mistaken for an
        // argument of update, which stays empty.
        QTest::newRow("Linux releases repository")
            << QStringList{"update", "--linux-releases", "someone/ares.builds_2"}
            << int(Command::Update) << "" << false;
        QTest::newRow("Linux releases with =")
            << QStringList{"--linux-releases=someone/ares"} << int(Command::Window) << "" << false;
        QTest::newRow("Linux releases not OWNER/NAME")
            << QStringList{"update", "--linux-releases", "someone"} << int(Command::Update) << ""
            << true;
        // Two slashes make three parts. The spelling with "=" goes through the same check as the
        // one with a separate value.
        QTest::newRow("Linux releases with = not OWNER/NAME")
            << QStringList{"--linux-releases=a/b/c"} << int(Command::Window) << "" << true;
        QTest::newRow("--json without status")
            << QStringList{"--json"} << int(Command::Window) << "" << true;
        QTest::newRow("--yes without a command")
            << QStringList{"-y"} << int(Command::Window) << "" << true;
    }
    // Only the presence of a usage message is compared, so its wording can change without touching
    // the table. After an expected error the other fields carry no promise and are left alone.
    void parse() {
        QFETCH(QStringList, args);
        QFETCH(int, command);
        QFETCH(QString, argument);
        QFETCH(bool, usageError);
        const CliOptions o = CliOptions::parse(args);
        QCOMPARE(!o.usageError.isEmpty(), usageError);
        if (usageError) return;
        // The table stores the command as int because a column needs a type known to Qt's
        // meta-type system; both sides are converted alike.
        QCOMPARE(int(o.command), command);
        QCOMPARE(o.argument, argument);
    }

    void flags() {
        const CliOptions o =
            CliOptions::parse({"play", "--download", "--no-fullscreen", "--details"});
        QCOMPARE(o.offerAnswer, Answer::Download);
        // fullscreen has three states: empty when neither flag was given, true, or false.
        // Comparing with an optional that holds false also fails for an empty one, which a plain
        // test for "not true" would let through.
        QCOMPARE(o.fullscreen, std::optional<bool>(false));
        QVERIFY(o.details);
        QCOMPARE(CliOptions::parse({"reset", "-y"}).yes, true);
        QCOMPARE(CliOptions::parse({"--fullscreen"}).fullscreen, std::optional<bool>(true));
        QVERIFY(CliOptions::parse({"-V"}).version);
        QVERIFY(CliOptions::parse({"status", "-q"}).quiet);
        QVERIFY(CliOptions::parse({"status", "--json"}).json);
    }

    // "help COMMAND" and "COMMAND --help" name the same help; help wins over the other words.
    void helpTopics_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("topic");
        QTest::newRow("program") << QStringList{"--help"} << "";
        QTest::newRow("help") << QStringList{"help"} << "";
        QTest::newRow("help play") << QStringList{"help", "play"} << "play";
        QTest::newRow("play --help") << QStringList{"play", "-h"} << "play";
        // On its own, reset with two extra words would not be a clean command line; the help flag
        // at the very end still has to turn it into a request for help on reset.
        QTest::newRow("with more words") << QStringList{"reset", "a", "b", "--help"} << "reset";
        // The first "help" is the command and the second is its topic, so the topic is not empty
        // as it is for a single "help".
        QTest::newRow("help help") << QStringList{"help", "help"} << "help";
    }
    void helpTopics() {
        QFETCH(QStringList, args);
        QFETCH(QString, topic);
        const CliOptions o = CliOptions::parse(args);
        // Checked before the topic so that a failing row prints the usage message that was not
        // expected.
        QCOMPARE(o.usageError, QString());
        QVERIFY(o.help);
        QCOMPARE(o.helpTopic, topic);
    }
};

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_clioptions.moc"
