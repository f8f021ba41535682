/*
 * Runs the built command-line program as a child process in a throwaway home and checks its exit
 * code, its output lines and its error text, next to what it leaves on disk. Calling the process
 * object with arguments runs one command to its end, while start() and finish() leave room to wait
 * for a visible sign, then send a signal, resize a terminal or open a gate. The home's files and
 * settings carry over from one command to the next within a test, so the order of commands
 * matters. Local fake servers stand in for the services, and environment and terminal must be set
 * up before the start.
 */
#include "CartwheelProcess.h"
#include "DiskState.h"
#include "FakeAres.h"
#include "FakeServices.h"
#include "Gzip.h"
#include "InstalledCopyCases.h"
#include "Pinned.h"
#include "RomFixture.h"
#include "ShortestNormalRun.h"
#include "TestHome.h"
#include "app/ByteFormat.h"
#include "app/SupportFolderLock.h"
#include "app/Texts.h"
#include "cli/CliTexts.h"
#include "cli/Help.h"
#include "cli/TerminalWording.h"
#include "install/Paths.h"
#include "install/release/ReleaseListRequest.h"
#include "install/release/ReleaseSource.h"
#include "platform/HomeFolder.h"
#include "platform/PlatformFlavor.h"
#include "support/Patience.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The programs beside a cartwheel-unzip that waits for a go-ahead before it unpacks, so a test
// can act while an unpack is under way. The programs (the starter and the command-line program
// it becomes) are hard links (copies across volumes): they look for their helpers in their own
// folder.
struct SlowUnpacker {
    // Lays out `folder` so that a program started from it meets the waiting helper. For a folder
    // /h/bin the paths are /h/bin/cartwheel, /h/bin/unpack-started and /h/bin/go. The two marker
    // files do not exist yet: the script makes the first and the test makes the second, and that
    // is the whole handshake.
    explicit SlowUnpacker(const QString& folder)
        : cartwheel(folder + QStringLiteral("/cartwheel")),
          started(folder + QStringLiteral("/unpack-started")), go(folder + QStringLiteral("/go")) {
        // The folder of the running test program, taken as the one that also holds the built
        // programs and the real cartwheel-unzip.
        const QString built = QCoreApplication::applicationDirPath();
        QDir().mkpath(folder);
        for (const QString& name : {QStringLiteral("cartwheel"), QStringLiteral("cartwheel-cli")}) {
            const QString from = built + u'/' + name;
            const QString to = folder + u'/' + name;
            // A hard link gives the program a path of its own in this folder, where a symbolic
            // link could be resolved back to the build folder and so to the real helper. link()
            // fails across volumes, and the copy covers that case.
            if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
                QFile::copy(from, to);
        }
        // The script creates %1 to say that the unpack has begun, polls for %2 every 0.05 seconds,
        // then hands its arguments unchanged to the real helper at %3. `exec` replaces the shell,
        // so the helper's exit status is what the caller sees. The script sets PATH itself because
        // `sleep` has to be found whatever environment the program passes on.
        const QString unzip = folder + QStringLiteral("/cartwheel-unzip");
        writeFile(unzip, QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\n: > '%1'\n"
                                        "while [ ! -e '%2' ]; do sleep 0.05; done\n"
                                        "exec '%3' \"$@\"\n")
                             .arg(started, go, built + QStringLiteral("/cartwheel-unzip"))
                             .toUtf8());
        // A file written through QFile is not executable, and the program could not start the
        // script without this bit.
        QFile::setPermissions(unzip, QFile::permissions(unzip) | QFileDevice::ExeOwner);
    }
    // The starter to run in place of the built one. Tests hand this path to
    // QProcess::setProgram().
    QString cartwheel;
    // Appears when the helper has been called and is waiting. A test waits for it before it acts.
    QString started;
    // The test creates this file to let the unpack go on. Until then the script loops without a
    // limit, so a test that waits for the command's end must write it first.
    QString go;
};

// The fake services for commands, which wait for the emulator's run to end by itself: theirs
// quits at once, a normal run in this program (initTestCase counts a run of any length).
struct CommandWorld : FakeServices {
    explicit CommandWorld(const QString& folder) : FakeServices(folder) { buildRelease(146, 0); }
};

// Whether a signal sent to `pid` has reached it: its handler has run, so the program's event
// loop has its wake-up waiting, ahead of anything the test lets happen next.
bool signalArrived(qint64 pid, int signal) {
    // Call this only after the signal was sent, because a signal that was not sent yet is not
    // pending either and would count as arrived.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return true; // gone: nothing is pending any more
    // Signal numbers start at 1 and the mask's lowest bit belongs to signal 1. For SIGINT, which
    // is 2, the bit is 1 << 1 = 0x2, so a mask of 0000000000000002 means that it still waits.
    const quint64 bit = quint64(1) << (signal - 1);
    for (const QByteArray& line : status.readAll().split('\n')) {
        // SigPnd holds what is pending for the one thread and ShdPnd what is pending for the whole
        // process, which is where kill() puts it. Both prefixes are seven characters long, hence
        // mid(7) below, and the masks are in hexadecimal.
        if (!line.startsWith("SigPnd:") && !line.startsWith("ShdPnd:")) continue;
        if (line.mid(7).trimmed().toULongLong(nullptr, 16) & bit) return false;
    }
    return true;
}

// Replaces the content of an existing file. The folder has to exist already, since QFile::open()
// does not create one. Gives false when the file cannot be opened or takes fewer bytes than given.
bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Where this build looks for an emulator that is already installed, with `fake` standing there.
QString placeExisting(const TestHome& home, const FakeAres& fake) {
    // Gives back the path that the program is expected to print, which the offer tests compare
    // with. Without the mac wording that is a symbolic link named ares.AppImage to the fake's
    // program. The link needs the home's Applications folder to exist, which the callers ensure by
    // making the fake there first.
    if (Platform::macWords) return fake.bundle;
    const QString appImage = home.path() + QStringLiteral("/Applications/ares.AppImage");
    QFile::link(fake.program, appImage);
    return appImage;
}

// A terminal for some of the program's standard streams: the test types into the other end
// and reads what the program wrote there. Echo and output processing are off, so what was
// typed does not come back and line ends arrive as written.
class PseudoTerminal {
public:
    // Opens both ends and sets the modes before a program is attached. A return before the slave
    // end is open leaves m_slave at -1, which ready() reports, so a test checks ready() before it
    // uses the object. O_NOCTTY keeps the terminal from becoming the test's own controlling
    // terminal, and O_NONBLOCK lets drain() stop when nothing is left to read.
    explicit PseudoTerminal(int columns = 80) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
        // The test keeps this end open for the object's whole life. Typed lines can then wait in
        // the terminal before the program starts, and what the program wrote can still be read
        // from the master after it has exited.
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        termios modes{};
        if (m_slave < 0 || ::tcgetattr(m_slave, &modes) != 0) return;
        // Only the echo goes. Line mode stays on, and type() depends on it: the program receives
        // one line at a time, and the byte 0x04 on an empty line reads as the end of input.
        modes.c_lflag &= ~tcflag_t(ECHO);
        // With output processing on, the terminal would turn a line feed into carriage return and
        // line feed, and comparisons of whole lines would fail.
        modes.c_oflag &= ~tcflag_t(OPOST);
        ::tcsetattr(m_slave, TCSANOW, &modes);
        // Set before the program starts, so the first width it asks for is already the wanted one.
        setColumns(columns);
        // Read as it comes, so a program that writes much never waits for the test.
        m_reader = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        // The notifier fires only while the test's event loop runs. The lambda holds `this`, so
        // the notifier must not outlive the object or its descriptor.
        QObject::connect(m_reader.get(), &QSocketNotifier::activated, [this] { drain(); });
    }
    ~PseudoTerminal() {
        // The notifier watches m_master and has to go before that descriptor is closed. Otherwise
        // it would be left watching a closed number, or one that has been reused.
        m_reader.reset();
        if (m_slave >= 0) ::close(m_slave);
        if (m_master >= 0) ::close(m_master);
    }
    // True once the slave end is open, which attach() needs for its dup2().
    bool ready() const { return m_slave >= 0; }
    // Makes it the given standard streams (0, 1, 2) of what `process` starts.
    void attach(QProcess& process, const QList<int>& streams = {STDIN_FILENO}) const {
        // The descriptor is copied into the lambda because the lambda runs in the child, between
        // fork and exec. QProcess has set up its own pipes by then, so dup2() replaces just the
        // streams in the list and the others still reach the test through the pipes. With standard
        // input alone attached, the prompts still arrive in the run's error text.
        const int slave = m_slave;
        process.setChildProcessModifier([slave, streams] {
            for (const int stream : streams)
                ::dup2(slave, stream);
        });
    }
    // Setting the size on the master end changes what the program reads from its own end. A
    // program that does not have this as its controlling terminal gets no SIGWINCH from the
    // kernel, so a test that resizes while it runs sends the signal itself. The 24 rows are fixed.
    void setColumns(int columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(columns);
        ::ioctl(m_master, TIOCSWINSZ, &size);
    }
    // Lines as typed, each ended by Return; "^D" is the end-of-input key on an empty line.
    bool type(const QStringList& lines) const {
        // An empty string becomes a lone line feed, which is Return on an empty line. For example
        // {"x", "^D"} becomes the bytes 78 0A 04: the answer x, then the end of input. No line
        // feed follows 04, since it acts by itself.
        QByteArray keys;
        for (const QString& line : lines)
            keys += line == QStringLiteral("^D") ? QByteArray("\x04") : line.toUtf8() + '\n';
        // False when the terminal took fewer bytes than were given. The master end does not block,
        // so a full queue shows here instead of hanging the test.
        return ::write(m_master, keys.constData(), size_t(keys.size())) == keys.size();
    }
    // Everything the program wrote to it so far.
    QString written() {
        // Drains first, because the notifier may not have fired since the program's last write.
        // The result grows from the first byte on and is not cleared, so a search in it also finds
        // text from earlier in the run.
        drain();
        return QString::fromUtf8(m_written);
    }

private:
    // Reads until the non-blocking master has nothing more, where read() gives -1, or 0 at an end.
    // The bytes are kept raw and decoded as a whole in written(), so a UTF-8 character that falls
    // across two reads of 4096 bytes is not damaged.
    void drain() {
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_master, buffer, sizeof buffer)) > 0;)
            m_written.append(buffer, n);
    }

    // The test's end of the terminal, and -1 until it was opened. It is used for typing, reading
    // and resizing.
    int m_master = -1;
    // The program's end, held open here as well. It is -1 when the setup failed.
    int m_slave = -1;
    // Empty when the constructor returned early.
    std::unique_ptr<QSocketNotifier> m_reader;
    // What the program has written since the start, as bytes.
    QByteArray m_written;
};

// True when `text` holds no control character but tab and line feed.
bool printable(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Rejects 0x00 to 0x1F but for tab and line feed, then DEL at 0x7F and the second control
        // block up to 0x9F. That last block matters because 0x9B alone can begin a terminal
        // sequence, just as ESC followed by [ does. Carriage return and ESC are rejected too.
        if ((u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7F && u <= 0x9F)) return false;
    }
    return true;
}

// The stage lines of a play that finds neither emulator nor game. Once both are in place a play
// prints just the last two, so comparing with this list also shows that both downloads took place.
const QStringList kFirstRun{QStringLiteral("Getting Ares"), QStringLiteral("Getting the game"),
                            QStringLiteral("Starting"), QStringLiteral("Playing...")};

} // namespace

// Qt Test runs the private slots, and a function whose name ends in _data supplies the rows for
// its namesake. A test that starts the program makes its own TestHome first, since the other
// objects take their paths from it. Paths::support() in this process then names the folder that
// the program uses as well, so tests can lay out files and inspect them directly.
class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useTestApplicationNames();
        // A command waits for the emulator to end by itself, which the fakes do at once; how
        // long a run lasts is tested in tst_launchoutcome.
        qputenv("CARTWHEEL_SHORTEST_NORMAL_RUN", "0");
    }

    // Usage errors: two lines on standard error, exit 2. Help and version: standard output.
    void usageHelpAndVersion_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("firstErr");
        QTest::addColumn<QString>("firstOut");
        const QString general = QStringLiteral("Usage: cartwheel [COMMAND] [OPTIONS]");
        const QString play =
            QStringLiteral("Usage: cartwheel play [ROM] [--use-existing | --download] [OPTIONS]");
        // The command line is split at spaces, so an argument with a space in it cannot be written
        // in these rows. "saves restore a b" becomes four arguments. A usage error leaves `out`
        // empty and a success passes an empty `err`; the test compares both in either case.
        const auto row = [](const char* name, const QString& line, int code, const QString& err,
                            const QString& out = QString()) {
            QTest::newRow(name) << line.split(u' ', Qt::SkipEmptyParts) << code << err << out;
        };
        row("misspelt command", "paly", 2,
            R"(cartwheel: unknown command "paly" (did you mean "play"?))");
        row("unknown command", "frobnicate", 2, R"(cartwheel: unknown command "frobnicate")");
        // "stat" is two letters short of "status". It is still an unknown command and does not run
        // as an abbreviation, though the longer word is suggested.
        row("begun command", "stat", 2,
            R"(cartwheel: unknown command "stat" (did you mean "status"?))");
        row("unknown option", "status --frob", 2, R"(cartwheel: unknown option "--frob")");
        row("misspelt option", "play --fulscreen", 2,
            R"(cartwheel: unknown option "--fulscreen" (did you mean "--fullscreen"?))");
        row("value for a flag", "status --json=1", 2, "cartwheel: --json takes no value");
        row("option of another command", "play --yes", 2, "cartwheel: --yes goes with reset");
        row("--json elsewhere", "update --json", 2, "cartwheel: --json goes with status");
        row("--saves-too elsewhere", "saves --saves-too", 2,
            "cartwheel: --saves-too goes with reset");
        row("saves what", "saves frob", 2, R"(cartwheel: unexpected argument "frob")");
        row("restore what", "saves restore", 2,
            "cartwheel: saves restore needs the name of a backup, or latest");
        row("restore two", "saves restore a b", 2, R"(cartwheel: unexpected argument "b")");
        row("--other-game without restore", "saves --other-game", 2,
            "cartwheel: --other-game goes with saves restore");
        row("missing path", "add-game", 2, "cartwheel: add-game needs a path");
        row("extra argument", "play a b", 2, R"(cartwheel: unexpected argument "b")");
        row("missing address", "--game-page", 2, "cartwheel: --game-page needs an address");
        row("help for nothing", "help paly", 2,
            R"(cartwheel: no help for "paly" (did you mean "play"?))");
        row("--help", "--help", 0, QString(), general);
        row("-h", "-h", 0, QString(), general);
        row("help", "help", 0, QString(), general);
        row("help play", "help play", 0, QString(), play);
        row("play --help", "play --help", 0, QString(), play);
        // The same words without -h fail on the extra argument "b" with exit 2, as the row above
        // shows. A help option beats that error and gives the help of the command named first.
        row("help wins", "play a b -h", 0, QString(), play);
        row("status -h", "status -h", 0, QString(),
            QStringLiteral("Usage: cartwheel status [--json] [OPTIONS]"));
        row("--version", "--version", 0, QString(), QStringLiteral("Cartwheel " CARTWHEEL_VERSION));
        row("-V", "-V", 0, QString(), QStringLiteral("Cartwheel " CARTWHEEL_VERSION));
    }
    void usageHelpAndVersion() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, firstErr);
        QFETCH(QString, firstOut);
        TestHome home;
        Cartwheel cartwheel(home, nullptr);
        const Run run = cartwheel(args);
        QCOMPARE(run.code, code);
        const QStringList err = run.err.split(u'\n', Qt::SkipEmptyParts);
        // value(0) gives an empty string for an empty list, so a silent standard error matches the
        // empty text of the successful rows and needs no branch of its own.
        QCOMPARE(err.value(0), firstErr);
        QCOMPARE(run.out.value(0), firstOut);
        if (code == 2) {
            // Exit 2 means that the command line was wrong. The error comes first and the pointer
            // to the help second, and standard output stays empty, so a script that reads it gets
            // no stray text.
            QVERIFY2(err.size() <= 3, qPrintable(run.err));
            QCOMPARE(err.value(1), QStringLiteral("Try 'cartwheel --help'."));
            QCOMPARE(run.out, QStringList());
        }
    }

    // Every command's help ends with the pointer to the rest.
    void everyCommandHasHelp() {
        TestHome home;
        Cartwheel cartwheel(home, nullptr);
        for (const QString& command :
             {QStringLiteral("play"), QStringLiteral("add-game"), QStringLiteral("check-update"),
              QStringLiteral("update"), QStringLiteral("use-ares"), QStringLiteral("reset"),
              QStringLiteral("status"), QStringLiteral("saves")}) {
            const Run run = cartwheel({QStringLiteral("help"), command});
            QCOMPARE(run.code, 0);
            // section() with 0 to 2 takes the first three words, such as "Usage: cartwheel play",
            // and leaves the options after them out of the comparison.
            QCOMPARE(run.out.value(0).section(u' ', 0, 2),
                     QStringLiteral("Usage: cartwheel ") + command);
            QVERIFY(run.out.last().contains(QStringLiteral("'cartwheel --help'")));
        }
    }

    // Every help text, and the man page as man renders it for 80 columns, keep to 79: a line
    // that fills the last column wraps on some terminals.
    void helpFitsAnEightyColumnTerminal_data() {
        QTest::addColumn<QString>("topic");
        for (const char* topic : {"", "play", "add-game", "check-update", "update", "use-ares",
                                  "reset", "status", "saves", "help"})
            QTest::newRow(*topic ? topic : "general") << QString::fromLatin1(topic);
        // "man" is not a help topic here. It selects the branch that renders the manual page.
        QTest::newRow("man page") << QStringLiteral("man");
    }
    void helpFitsAnEightyColumnTerminal() {
        QFETCH(QString, topic);
        // For the "man" row this text is replaced below, and the other rows go on with it as it
        // is.
        QString text = CliHelp::text(topic);
        if (topic == QStringLiteral("man")) {
            QProcess man;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // man lays out its lines for the given width even when it writes into a pipe.
            // MAN_KEEP_FORMATTING has to go, because with it the formatting codes would stay in
            // the piped text and be counted as columns.
            env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
            env.remove(QStringLiteral("MAN_KEEP_FORMATTING"));
            man.setProcessEnvironment(env);
            man.start(QStringLiteral("man"), {QStringLiteral("-l"), CARTWHEEL_MAN_PAGE});
            // waitForStarted() fails when there is no such program, and the row is then skipped
            // because the page's width cannot be judged.
            if (!man.waitForStarted()) QSKIP("man is not installed");
            QVERIFY(man.waitForFinished(patienceMs()));
            QCOMPARE(man.exitCode(), 0);
            text = QString::fromUtf8(man.readAllStandardOutput());
            // Guards against measuring something other than the page, such as a short notice that
            // would pass the width check.
            QVERIFY(text.contains(QStringLiteral("SYNOPSIS")));
        }
        // The widest line is kept for the check after the loop, since an empty text would pass
        // every comparison inside it. A line's size counts UTF-16 units, which equals columns as
        // long as the text has no wide or combining characters.
        int widest = 0;
        for (const QString& line : text.split(u'\n')) {
            widest = std::max(widest, int(line.size()));
            QVERIFY2(line.size() <= 79,
                     qPrintable(QStringLiteral("%1 columns: %2").arg(line.size()).arg(line)));
        }
        QVERIFY(widest > 40); // the text was there
    }

    // `status` says whether the release lookup sends a GitHub token, never the token.
    void statusTellsWhetherATokenIsUsed_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QJsonValue>("json");
        // The made-up token contains a word that none of the expected lines has. The last check
        // searches the output for that word alone, so printing just this part of the token would
        // fail too.
        const QString secret = QStringLiteral("ghp_secret0123");
        QTest::newRow("none") << QString() << QString() << QStringList() << "GitHub token: none"
                              << QJsonValue(QJsonValue::Null);
        QTest::newRow("GH_TOKEN")
            << "GH_TOKEN" << secret << QStringList()
            << "GitHub token: in use, from GH_TOKEN (sent to api.github.com only)"
            << QJsonValue("GH_TOKEN");
        QTest::newRow("GITHUB_TOKEN")
            << "GITHUB_TOKEN" << secret << QStringList()
            << "GitHub token: in use, from GITHUB_TOKEN (sent to api.github.com only)"
            << QJsonValue("GITHUB_TOKEN");
        QTest::newRow("another API address")
            << "GH_TOKEN" << secret << QStringList{"--github-api", "https://127.0.0.1:9"}
            << "GitHub token: GH_TOKEN is set but not used (the GitHub API address is not "
               "https://api.github.com)"
            << QJsonValue(QJsonValue::Null);
        // A line break inside the value would end the request's header line and begin another. The
        // program therefore leaves such a value out and says why, and the report counts it as no
        // token in use.
        QTest::newRow("not a token")
            << "GH_TOKEN" << secret + "\nX-Injected: 1" << QStringList()
            << "GitHub token: GH_TOKEN is set but not used (it holds spaces or control "
               "characters)"
            << QJsonValue(QJsonValue::Null);
    }
    void statusTellsWhetherATokenIsUsed() {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QStringList, options);
        QFETCH(QString, line);
        QFETCH(QJsonValue, json);
        TestHome home;
        Cartwheel cartwheel(home, nullptr);
        // Cleared so that a token or an address from the environment the tests run in cannot
        // change the expected line.
        for (const char* name : {"GH_TOKEN", "GITHUB_TOKEN", "CARTWHEEL_GITHUB_API"})
            cartwheel.env.remove(QString::fromLatin1(name));
        if (!variable.isEmpty()) cartwheel.env.insert(variable, value);
        // The process keeps its own copy of the environment. Changes to `env` count only once they
        // have been handed over like this, before the next start.
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        const Run plain = cartwheel(QStringList{QStringLiteral("status")} + options);
        QCOMPARE(plain.code, 0);
        QCOMPARE(plain.out.last(), line);
        const Run report =
            cartwheel(QStringList{QStringLiteral("status"), QStringLiteral("--json")} + options);
        QCOMPARE(report.code, 0);
        // A missing key would read as Undefined, which is not equal to Null, so for the rows
        // without a used token this also proves that the key is there.
        QCOMPARE(
            QJsonDocument::fromJson(report.out.value(0).toUtf8()).object().value("githubToken"),
            json);
        // Covers both output streams of the plain and of the JSON report.
        for (const Run* run : {&plain, &report})
            QVERIFY(!(run->out.join(u'\n') + run->err).contains(QStringLiteral("secret")));
    }

    // The kinds of emulator `status --json` tells apart, and exactly its keys.
    void statusJson() {
        TestHome home;
        Cartwheel cartwheel(home, nullptr);
        // Runs the command anew at each call, so the result reflects what the test has changed on
        // disk or in the environment since the last one.
        const auto status = [&] {
            const Run run = cartwheel({QStringLiteral("status"), QStringLiteral("--json")});
            // On failure QCOMPARE leaves its function with a bare return, which would not compile
            // in a lambda that gives back a value. The checks therefore sit in a lambda of their
            // own that returns nothing. After a failure the outer one still goes on, and value(0)
            // copes with an empty list there.
            [&] {
                QCOMPARE(run.code, 0);
                QCOMPARE(run.out.size(), 1);
            }();
            return QJsonDocument::fromJson(run.out.value(0).toUtf8()).object();
        };
        QJsonObject report = status();
        // keys() comes sorted, so this compares the exact set: a key that was added, renamed or
        // dropped fails the test.
        QCOMPARE(report.keys(), (QStringList{"emulator", "fullscreen", "gameStored", "githubToken",
                                             "saves", "supportFolder"}));
        QCOMPARE(report.value("githubToken"), QJsonValue(QJsonValue::Null));
        QCOMPARE(report.value("saves").toObject(),
                 (QJsonObject{
                     {"files", 0}, {"game", QJsonValue::Null}, {"lastBackup", QJsonValue::Null}}));
        QCOMPARE(report.value("supportFolder").toString(), Paths::support());
        QCOMPARE(report.value("gameStored"), QJsonValue(false));
        QCOMPARE(report.value("fullscreen"), QJsonValue(false));
        // With nothing installed the emulator object keeps its three keys, and `path` and
        // `version` are null instead of missing. A reader of the JSON can rely on the same shape
        // in every state tested here.
        QJsonObject emulator = report.value("emulator").toObject();
        QCOMPARE(emulator.keys(), (QStringList{"kind", "path", "version"}));
        QCOMPARE(emulator.value("kind").toString(), QStringLiteral("none"));
        QVERIFY(emulator.value("path").isNull());
        QVERIFY(emulator.value("version").isNull());

        // An emulator on PATH is found, not yet chosen.
        const QString bin = home.path() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        QFile program(bin + QStringLiteral("/ares"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\n");
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        // PATH is replaced, not extended, so an ares installed on the computer that runs the tests
        // cannot be found in place of this one.
        cartwheel.env.insert(QStringLiteral("PATH"), bin);
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        emulator = status().value("emulator").toObject();
        QCOMPARE(emulator.value("kind").toString(), QStringLiteral("found"));
        QCOMPARE(emulator.value("path").toString(), program.fileName());

        // Only what can be started is taken: an executable file here.
        const QString own = home.path() + QStringLiteral("/Apps/ares");
        QDir().mkpath(home.path() + QStringLiteral("/Apps"));
        // QFile::copy() carries the permissions over, so the copy can be executed as well, which
        // use-ares asks for.
        QVERIFY(QFile::copy(program.fileName(), own));
        QCOMPARE(cartwheel({QStringLiteral("use-ares"), own, QStringLiteral("--fullscreen")}).code,
                 0);
        // A choice wins over the copy on PATH, which is still there and was reported as "found" a
        // moment ago. --fullscreen was given to use-ares, yet it shows up in a later status, so
        // the option is saved and not tied to play.
        report = status();
        emulator = report.value("emulator").toObject();
        QCOMPARE(emulator.value("kind").toString(), QStringLiteral("chosen"));
        QCOMPARE(emulator.value("path").toString(), own);
        QVERIFY(emulator.value("version").isNull());
        QCOMPARE(report.value("fullscreen"), QJsonValue(true));
    }

    void firstPlayThenStatus() {
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        Cartwheel cartwheel(home, &world);
        // Nothing is installed, so this play gets both emulator and game from the fake services.
        // The commands after it work on what it left behind and must keep this order.
        Run run = cartwheel({QStringLiteral("play"), QStringLiteral("--fullscreen")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, kFirstRun);
        // The emulator's arguments begin with --system and the system's name, at 0 and 1, so the
        // fullscreen option is at index 2.
        QCOMPARE(world.recordedArguments().value(2), QStringLiteral("--fullscreen"));

        run = cartwheel({QStringLiteral("status")});
        QCOMPARE(run.code, 0);
        const QString status = run.out.join(u'\n');
        QVERIFY2(status.contains(QStringLiteral("Version: v146")), qPrintable(status));
        QVERIFY(status.contains(QStringLiteral("Game: stored")));
        QVERIFY(status.contains(QStringLiteral("Fullscreen: on")));

        // The same state as above in the machine-readable form. "managed" is the kind of a copy
        // that the program downloaded itself, and its path lies inside the support folder.
        run = cartwheel({QStringLiteral("status"), QStringLiteral("--json")});
        const QJsonObject report = QJsonDocument::fromJson(run.out.value(0).toUtf8()).object();
        const QJsonObject emulator = report.value(QStringLiteral("emulator")).toObject();
        QCOMPARE(emulator.value(QStringLiteral("kind")).toString(), QStringLiteral("managed"));
        QVERIFY(emulator.value(QStringLiteral("path")).toString().startsWith(Paths::support()));
        QCOMPARE(emulator.value(QStringLiteral("version")).toString(), QStringLiteral("v146"));
        QCOMPARE(report.value(QStringLiteral("gameStored")), QJsonValue(true));

        // Quiet: the same run prints nothing but errors.
        run = cartwheel({QStringLiteral("play"), QStringLiteral("-q")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList());
        QCOMPARE(run.err, QString());
    }

    // A Cartwheel killed between the two moves of an update left no "Ares"; the next command
    // puts the previous copy back and names it by its own tag.
    void statusAfterAKilledUpdate() {
        TestHome home;
        const QString support = home.path() + QStringLiteral("/.local/share/Rivvet64 Player");
        // The state between the two moves: the old copy is already aside, the new one is not yet
        // in place, and no folder is called Ares. The two copies carry different tags, so the
        // version in the report tells which of them was put back.
        makeFakeAres(support + QStringLiteral("/Ares-old"));
        makeFakeAres(support + QStringLiteral("/Ares-new"));
        QVERIFY(writeText(support + QStringLiteral("/Ares-old/.ares-version.txt"), "v145"));
        QVERIFY(writeText(support + QStringLiteral("/Ares-new/.ares-version.txt"), "v146"));
        QVERIFY(writeText(support + QStringLiteral("/ares-version.txt"), "v145"));
        Cartwheel cartwheel(home, nullptr);
        const Run run = cartwheel({QStringLiteral("status")});
        QCOMPARE(run.code, 0);
        // The previous copy is back under the plain name Ares, with its own v145. That the
        // unfinished v146 was not promoted is what the next two checks show.
        QCOMPARE(run.out.value(1),
                 QStringLiteral("Emulator: ") + support + QStringLiteral("/Ares/ares.app"));
        QCOMPARE(run.out.value(2), QStringLiteral("Version: v145"));
        // Both side folders are gone: Ares-old became Ares and Ares-new was deleted. What remains
        // is the copy and the tag file beside it. entryList() leaves hidden files out with this
        // filter.
        QCOMPARE(QDir(support).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"Ares", "ares-version.txt"}));
    }

    void failedRunExitsWithOne() {
        TestHome home;
        // The fake writes one line to its standard error and ends with status 3. That 3 appears in
        // the message, while the command itself ends with 1, so the emulator's status is not
        // passed on as the command's own.
        makeFakeAres(home.path() + QStringLiteral("/.local/share/Rivvet64 Player/Ares"),
                     {.stderrBytes = "cannot open display\n", .exitStatus = 3});
        makeRom(home.path() + QStringLiteral("/.local/share/Rivvet64 Player/Rivvet64.z64"),
                kGoodRomSize);
        Cartwheel cartwheel(home, nullptr);
        const Run run = cartwheel({QStringLiteral("play"), QStringLiteral("--details")});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.out, (QStringList{QStringLiteral("Starting"), QStringLiteral("Playing...")}));
        QVERIFY(run.err.startsWith(
            QStringLiteral("Ares stopped right away (exit code 3).\n\ncannot open display")));
        QVERIFY(run.err.contains(Texts::runBlockedHint));
        // Without --details the quoted output would be there once. The count of two shows that the
        // option adds the details and leaves the message as it is.
        QCOMPARE(run.err.count(QStringLiteral("cannot open display")), 2); // message and details
    }

    void playARomOfYourOwn() {
        TestHome home;
        const FakeAres fake = makeFakeAres(Paths::inSupport(Paths::aresName));
        const QString rom = home.path() + QStringLiteral("/-odd name.v64");
        makeRom(rom, 8'000'000, RomHeader::v64); // passes the lenient check only
        Cartwheel cartwheel(home, nullptr);
        // Everything after "--" is taken as an argument and not as an option, and the file name
        // here begins with a dash. The emulator must receive the path unchanged as its last
        // argument.
        Run run = cartwheel(
            {QStringLiteral("play"), QStringLiteral("--no-fullscreen"), QStringLiteral("--"), rom});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, (QStringList{QStringLiteral("Starting"), QStringLiteral("Playing...")}));
        QCOMPARE(fake.recordedArguments(),
                 (QStringList{QStringLiteral("--system"), QStringLiteral("Nintendo 64"), rom}));
        // A ROM given on the command line is played from where it lies and does not become the
        // stored game.
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        run = cartwheel({QStringLiteral("status")});
        QVERIFY(run.out.contains(QStringLiteral("Fullscreen: off")));

        const QString text = home.path() + QStringLiteral("/notes.z64");
        // The name ends in .z64 but the content has no ROM header. The refusal therefore rests on
        // what is in the file, and it comes before a stage line is printed.
        makeRom(text, 2'000'000, "text");
        run = cartwheel({QStringLiteral("play"), text});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.out, QStringList());
        QCOMPARE(
            run.err.trimmed(),
            QStringLiteral("That file does not look like a Nintendo 64 ROM (.z64 / .v64 / .n64)."));
    }

    void offerWithoutAndWithAnswer() {
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        const FakeAres own = makeFakeAres(home.path() + QStringLiteral("/Applications"));
        const QString existing = placeExisting(home, own);
        Cartwheel cartwheel(home, &world);
        // status names the copy that it found and the command that would use it, without adopting
        // it. The play that follows still has to ask.
        Run run = cartwheel({QStringLiteral("status")});
        QVERIFY(run.out.contains(
            QStringLiteral("Emulator: none (found %1; cartwheel play --use-existing uses it)")
                .arg(existing)));
        // Standard input is no terminal here, so nobody can answer the question. The command
        // prints the offer with the two options that answer it in advance and ends with 1.
        run = cartwheel({QStringLiteral("play")});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(Texts::externalOfferTitle));
        QVERIFY(run.err.contains(
            QStringLiteral("Found %1. Use it instead of downloading about 80 MB?").arg(existing)));
        QVERIFY(run.err.contains(QStringLiteral("--use-existing")));
        QVERIFY(run.err.contains(QStringLiteral("--download")));
        // The question comes before the network: not even the release list was requested.
        QCOMPARE(world.githubRequests(), 0);

        run = cartwheel({QStringLiteral("play"), QStringLiteral("--download")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, kFirstRun);

        // The download made just before would otherwise be used without a question. The stored
        // game stays, so this run has nothing to get and prints just the last two stages.
        QDir(Paths::inSupport(Paths::aresName)).removeRecursively();
        run = cartwheel({QStringLiteral("play"), QStringLiteral("--use-existing")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, (QStringList{QStringLiteral("Starting"), QStringLiteral("Playing...")}));
        QVERIFY(own.ran());
    }

    // The found-emulator question on a terminal: only its answers count, Return is the default
    // it names ("use that one"), and an unknown answer is asked again saying what to type; "c",
    // the end of input and a third unknown answer cancel, and say so.
    void offerQuestionOnATerminal_data() {
        // `typed` is what the player enters, `prompts` how often the prompt must appear, and
        // `outcome` selects the block of checks at the end of the test.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("c") << QStringList{"c"} << 1 << "cancel";
        QTest::newRow("Cancel") << QStringList{"Cancel"} << 1 << "cancel";
        QTest::newRow("end of input") << QStringList{"^D"} << 1 << "cancel";
        QTest::newRow("unknown, then end of input") << QStringList{"x", "^D"} << 2 << "cancel";
        // "yes" is no answer to a choice between two copies, and "useless" merely begins with
        // "use". Whole words are compared, so neither counts. The third miss ends the question
        // instead of asking a fourth time.
        QTest::newRow("three unknown answers")
            << QStringList{"x", "yes", "useless"} << 3 << "cancel";
        // "downloads" is one letter too long and is refused, while a capital "D" is accepted. The
        // accepted answer comes at the third prompt, which shows that the last try still counts.
        QTest::newRow("unknown, then D") << QStringList{"x", "downloads", "D"} << 3 << "download";
        QTest::newRow("download ares") << QStringList{"Download Ares"} << 1 << "download";
        QTest::newRow("Return") << QStringList{""} << 1 << "use";
        QTest::newRow("use") << QStringList{"USE"} << 1 << "use";
    }
    void offerQuestionOnATerminal() {
        QFETCH(QStringList, typed);
        QFETCH(int, prompts);
        QFETCH(QString, outcome);
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        const FakeAres existing = makeFakeAres(home.path() + QStringLiteral("/Applications"));
        placeExisting(home, existing);
        PseudoTerminal terminal;
        QVERIFY(terminal.ready());
        Cartwheel cartwheel(home, &world);
        // Just standard input becomes the terminal. That is enough for the program to ask, and the
        // prompts still reach run.err through the pipe.
        terminal.attach(cartwheel.process);
        // The answers are typed before the program starts and wait in the terminal. The program
        // takes them one line at a time, so each prompt meets the next answer.
        QVERIFY(terminal.type(typed));
        const Run run = cartwheel({QStringLiteral("play")});
        QCOMPARE(run.err.count(CliTexts::offerPrompt), prompts);
        QVERIFY(CliTexts::offerPrompt.contains(QStringLiteral("(Return: use that one)")));
        // The sentence that says what to type follows an answer that was not understood, so it
        // appears once less than the prompt: for "x" then the end of input, two prompts and one
        // such sentence. The offer's title is printed once, however often the player is asked.
        QCOMPARE(run.err.count(CliTexts::offerAskAgain), prompts - 1);
        QCOMPARE(run.err.count(Texts::externalOfferTitle), 1);
        if (outcome == QStringLiteral("download")) {
            QCOMPARE(run.code, 0);
            QCOMPARE(run.out, kFirstRun);
            QVERIFY(!run.err.contains(Texts::flowCancelled));
        } else if (outcome == QStringLiteral("use")) {
            QVERIFY2(run.code == 0, qPrintable(run.err));
            QVERIFY2(run.out.contains(QStringLiteral("Playing...")),
                     qPrintable(run.out.join(u'|')));
            QVERIFY(existing.ran());
            QCOMPARE(world.githubRequests(), 0);
        } else {
            QCOMPARE(run.code, 1);
            QVERIFY2(run.err.endsWith(QStringLiteral("Cancelled. Nothing was changed.\n")),
                     qPrintable(run.err));
            // After a cancellation there is no stage line, no request for a release and nothing
            // named Ares in the support folder. The folder itself may exist or not.
            QCOMPARE(run.out, QStringList());
            QCOMPARE(world.githubRequests(), 0);
            QVERIFY(!QFileInfo::exists(Paths::support()) ||
                    QDir(Paths::support()).entryList({QStringLiteral("Ares*")}).isEmpty());
        }
    }

    // The window's sentences about clicking and pressing, as the terminal says them; a
    // sentence added after one stays.
    void terminalWording_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("terminal");
        QTest::newRow("reset") << Texts::resetDone
                               << "Everything was deleted. The next 'cartwheel play' downloads it "
                                  "again.";
        // The known sentence is replaced in place and what follows it is kept, so a message that
        // has been put together from several sentences still reads correctly in a terminal.
        QTest::newRow("reset and more")
            << Texts::resetDone + " Your saves were kept in /x."
            << "Everything was deleted. The next 'cartwheel play' downloads it again. Your saves "
               "were kept in /x.";
        QTest::newRow("game added")
            << Texts::gameAdded << "Game file added. Run 'cartwheel play' to play.";
        QTest::newRow("damaged game") << Texts::damagedGame
                                      << "The saved game file was damaged, so it was deleted. Run "
                                         "'cartwheel play' to download it again.";
        QTest::newRow("damaged game kept")
            << Texts::damagedGameKept
            << "The saved game file is damaged and could not be deleted. Delete it yourself, then "
               "run 'cartwheel play' again.";
        QTest::newRow("reset question") << Texts::resetMessage
                                        << "This deletes the downloaded Ares emulator and the "
                                           "game. The next 'cartwheel play' downloads them again.";
        // A sentence that speaks of no button comes back unchanged.
        QTest::newRow("anything else") << Texts::flowCancelled << Texts::flowCancelled;
    }
    void terminalWording() {
        QFETCH(QString, window);
        QFETCH(QString, terminal);
        // This calls the wording function directly and needs neither a home nor a process.
        QCOMPARE(TerminalWording::of(window), terminal);
    }

    // The reset question on a terminal deletes on "y" or "yes" only; Return is its "N"; anything
    // else is asked again, and the third unknown answer keeps everything, as "n" does.
    void resetQuestionOnATerminal_data() {
        // `deletes` decides the exit code, whether the game file is left and the closing sentence,
        // so a row states the whole result in one value.
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("deletes");
        QTest::newRow("y") << QStringList{"y"} << 1 << true;
        QTest::newRow("YES") << QStringList{"YES"} << 1 << true;
        QTest::newRow("Return") << QStringList{""} << 1 << false;
        QTest::newRow("n") << QStringList{"n"} << 1 << false;
        QTest::newRow("No") << QStringList{"No"} << 1 << false;
        QTest::newRow("end of input") << QStringList{"^D"} << 1 << false;
        // Deleting needs a whole "y" or "yes" in upper or lower case. "yess" and "Yes please" are
        // unknown answers, and after the third of them nothing is deleted.
        QTest::newRow("three words that start with y")
            << QStringList{"yolo", "yess", "Yes please"} << 3 << false;
        QTest::newRow("unknown, then yes") << QStringList{"yolo", "yes"} << 2 << true;
        QTest::newRow("unknown, then end of input") << QStringList{"maybe", "^D"} << 2 << false;
    }
    void resetQuestionOnATerminal() {
        QFETCH(QStringList, typed);
        QFETCH(int, prompts);
        QFETCH(bool, deletes);
        TestHome home;
        QDir().mkpath(Paths::support());
        // The file that shows afterwards whether the reset took place.
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        PseudoTerminal terminal;
        QVERIFY(terminal.ready());
        Cartwheel cartwheel(home, nullptr);
        terminal.attach(cartwheel.process);
        QVERIFY(terminal.type(typed));
        const Run run = cartwheel({QStringLiteral("reset")});
        // Compares the start of the output word for word: the title, the terminal's wording of the
        // message, and the first prompt with no line break after it. The default is the capital N.
        QVERIFY2(run.err.startsWith(QStringLiteral(
                     "Reset everything?\nThis deletes the downloaded Ares emulator and the "
                     "game. The next 'cartwheel play' downloads them again.\nDelete? [y/N] ")),
                 qPrintable(run.err));
        QCOMPARE(run.err.count(CliTexts::resetPrompt), prompts);
        QCOMPARE(run.err.count(CliTexts::resetAskAgain), prompts - 1);
        // Keeping everything counts as a command not carried out and gives 1, so a script can tell
        // the two answers apart.
        QCOMPARE(run.code, deletes ? 0 : 1);
        QCOMPARE(QFileInfo::exists(Paths::inSupport(Paths::gameFileName)), !deletes);
        if (!deletes)
            QVERIFY2(run.err.endsWith(QStringLiteral("Nothing was deleted.\n")),
                     qPrintable(run.err));
    }

    // A stored game that fails its check: the terminal tells what to type to get it again.
    void damagedGameSaysWhatToType() {
        TestHome home;
        makeFakeAres(Paths::inSupport(Paths::aresName));
        // 100 bytes is far from the size of the real game, so the stored file fails its check. No
        // fake services are given, as this play must end before it downloads anything.
        makeRom(Paths::inSupport(Paths::gameFileName), 100);
        Cartwheel cartwheel(home, nullptr);
        const Run run = cartwheel({QStringLiteral("play")});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QStringLiteral("The saved game file was damaged, so it was deleted. Run "
                                         "'cartwheel play' to download it again.\n"));
    }

    void linuxReleasesRepository() {
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        Cartwheel cartwheel(home, &world);
        // The four values fail in different ways: no slash at all, parts that climb out of a
        // folder, a third part, and a name made of two dots. The value becomes part of a request's
        // path, so it must be exactly an owner and a name. The loop tries each as an option in
        // both spellings and then through the environment, where the message names the variable.
        for (const QString& bad : {QStringLiteral("no-slash"), QStringLiteral("../../evil"),
                                   QStringLiteral("owner/name/releases"), QStringLiteral("a/..")}) {
            Run run =
                cartwheel({QStringLiteral("status"), QStringLiteral("--linux-releases"), bad});
            QCOMPARE(run.code, 2);
            QVERIFY2(run.err.contains(QStringLiteral("OWNER/NAME")), qPrintable(run.err));
            run = cartwheel({QStringLiteral("--linux-releases=") + bad});
            QCOMPARE(run.code, 2);
            cartwheel.env.insert(QStringLiteral("CARTWHEEL_LINUX_RELEASES"), bad);
            cartwheel.process.setProcessEnvironment(cartwheel.env);
            run = cartwheel({QStringLiteral("status")});
            QCOMPARE(run.code, 2);
            QVERIFY(run.err.contains(QStringLiteral("CARTWHEEL_LINUX_RELEASES")));
            // The window's program, which a start without arguments becomes, says the same.
            const Run window = cartwheel({});
            QCOMPARE(window.code, 2);
            QCOMPARE(window.err, run.err);
        }
        // The rest is about which Linux repository is asked, and a build with the mac wording ends
        // here.
        if (Platform::macWords) return;

        // The option wins over the environment.
        cartwheel.env.insert(QStringLiteral("CARTWHEEL_LINUX_RELEASES"),
                             QStringLiteral("env/ares"));
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        Run run = cartwheel({QStringLiteral("check-update"), QStringLiteral("--linux-releases"),
                             QStringLiteral("someone/ares-builds")});
        QCOMPARE(run.code, 1); // the fake GitHub knows no such repository
        run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.code, 1);
        // Exactly two requests, one for each of the last two commands. The refused values in the
        // loop above therefore sent nothing. The path of the first shows that the option beat the
        // variable, and the second that the variable is used when there is no option.
        const auto requests = world.github.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).target, QByteArray("/repos/someone/ares-builds/releases/latest"));
        QCOMPARE(requests.at(1).target, QByteArray("/repos/env/ares/releases/latest"));
    }

    // On a terminal, lines break at spaces to its width, never inside a word; the middle dot
    // and the ellipsis fall back to ASCII where the locale's character set is not UTF-8.
    void terminalLinesAndCharset_data() {
        // `locale` holds one assignment, which the test splits into a variable's name and its
        // value. `utf8` says whether that value names UTF-8 and so which form of the dot must
        // appear.
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("locale"); // "LC_ALL=..." or "LANG=..."
        QTest::addColumn<bool>("utf8");
        QTest::newRow("80 columns, UTF-8") << 80 << "LANG=C.UTF-8" << true;
        QTest::newRow("40 columns, UTF-8") << 40 << "LC_ALL=en_US.UTF-8" << true;
        QTest::newRow("40 columns, C") << 40 << "LC_ALL=C" << false;
        QTest::newRow("25 columns, UTF-8") << 25 << "LANG=C.UTF-8" << true;
        QTest::newRow("50 columns, C over a UTF-8 LANG") << 50 << "LC_ALL=POSIX" << false;
        QTest::newRow("60 columns, Latin-1") << 60 << "LC_CTYPE=de_DE.ISO-8859-1" << false;
    }
    void terminalLinesAndCharset() {
        QFETCH(int, columns);
        QFETCH(QString, locale);
        QFETCH(bool, utf8);
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        // A speed is bytes over time: the body trickles, then holds before its end until the bar
        // has been seen.
        world.archiveDelayMs = 100;
        // The reply stops just short of its end. The download cannot finish, and the bar cannot
        // vanish, before the test has seen it and opens the gate.
        ReplyGate& archive = world.holdArchive(FakeServer::Response::kBeforeEnd);
        // Asked about a copy that is already there: a long question, then Cancel.
        placeExisting(home, makeFakeAres(home.path() + QStringLiteral("/Applications")));
        PseudoTerminal terminal(columns);
        QVERIFY(terminal.ready());
        Cartwheel cartwheel(home, &world);
        // LC_ALL beats LC_CTYPE, which beats LANG. All three are removed first, so the row's
        // single assignment decides.
        for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
            cartwheel.env.remove(QString::fromLatin1(name));
        // "LC_ALL=en_US.UTF-8" gives the name LC_ALL from the part before the sign and en_US.UTF-8
        // from the part after it.
        cartwheel.env.insert(locale.section(u'=', 0, 0), locale.section(u'=', 1));
        cartwheel.env.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        // All three streams are the terminal, as in a real window. The run's own output and error
        // texts stay empty, and the checks read from `terminal`.
        terminal.attach(cartwheel.process, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO});
        QVERIFY(terminal.type({QStringLiteral("d")}));
        cartwheel.start({QStringLiteral("play")});
        WAIT_VERIFY(archive.reached());
        // A bar narrower than 40 columns leaves the speed out.
        if (columns >= 40) WAIT_VERIFY(terminal.written().contains(QStringLiteral("B/s")));
        archive.open();
        const Run run = cartwheel.finish();
        QCOMPARE(run.code, 0);
        QString written = terminal.written();
        // The answer typed after the prompt is not echoed here; a terminal would end the line.
        written.replace(QStringLiteral(": Getting Ares"), QStringLiteral(":\nGetting Ares"));
        // Every line fits, unless it is one word (the path) wider than the terminal.
        for (const QString& line : written.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
            // The text was split at carriage returns as well as at line feeds, since the bar is
            // drawn again over the same row. Escape sequences such as ESC [ K move or erase and
            // take up no column, so they are removed before the line is measured.
            QString shown = line;
            shown.remove(QRegularExpression(QStringLiteral("\033\\[[0-9]*[A-Za-z]")));
            QVERIFY2(shown.size() <= columns || !shown.trimmed().contains(u' '), qPrintable(shown));
        }
        // The offer's words are whole: a line break inside one would split it.
        QString joined = written;
        // Line breaks become spaces, so a sentence that was broken between words reads whole
        // again. A word that was broken inside is then in two pieces and is not found. The offer
        // is built with "@" for the path, and words that contain it are skipped because the real
        // path stands there.
        joined.replace(u'\n', u' ');
        for (const QString& word :
             Texts::externalOfferMessage(QStringLiteral("@")).split(u' ', Qt::SkipEmptyParts))
            QVERIFY2(word.contains(u'@') || joined.contains(word), qPrintable(word));
        // The bar's speed follows the middle dot, or "-" where it cannot be shown (a bar narrower
        // than 40 columns leaves the speed out).
        const QString dot = utf8 ? QStringLiteral("\u00B7") : QStringLiteral("-");
        // Matches for example " · 12.3 KB/s", or " - 12.3 KB/s" where the character set has no
        // middle dot.
        const QRegularExpression speed(u' ' + dot + QStringLiteral(" [0-9.]+ [KMG]B/s"));
        QVERIFY2(columns < 40 || written.contains(speed), qPrintable(written));
        QVERIFY(utf8 || !written.contains(QChar(0x00B7)));
        // Covers everything written, not just the dot: outside UTF-8 each character has to be
        // plain ASCII.
        if (!utf8) {
            for (const QChar c : written)
                QVERIFY2(c.unicode() < 0x80, qPrintable(QString::number(c.unicode(), 16)));
        }
    }

    // On a dumb terminal progress comes as plain lines; each follows the stage it belongs to.
    void dumbTerminalKeepsProgressInOrder() {
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        PseudoTerminal terminal;
        QVERIFY(terminal.ready());
        Cartwheel cartwheel(home, &world);
        cartwheel.env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        // Both output streams share one terminal, so the stage lines and the progress lines arrive
        // in the order in which they were printed. Through two pipes that order would be lost.
        terminal.attach(cartwheel.process, {STDOUT_FILENO, STDERR_FILENO});
        const Run run = cartwheel({QStringLiteral("play")});
        QCOMPARE(run.code, 0);
        const QStringList lines = terminal.written().split(u'\n', Qt::SkipEmptyParts);
        const qsizetype game = lines.indexOf(QStringLiteral("Getting the game"));
        const qsizetype starting = lines.indexOf(QStringLiteral("Starting"));
        QVERIFY2(lines.first() == QStringLiteral("Getting Ares") && game > 0 && starting > game,
                 qPrintable(lines.join(u'|')));
        // The game's size is in the game's progress lines and only there.
        const QString ofTheGame = QStringLiteral(" of ") + ByteFormat::file(kGoodRomSize);
        for (qsizetype i = 1; i < starting; ++i) {
            if (i == game) continue;
            QVERIFY2(lines.at(i).contains(ofTheGame) == (i > game), qPrintable(lines.join(u'|')));
        }
    }

    // A terminal made narrower while the bar is shown: the program hears of it and draws the
    // bar again from its first row.
    void progressFollowsAWidthChange() {
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        // A speed is bytes over time: the body trickles so that one shows, then holds before its
        // end, so the bar is still up when the terminal changes.
        world.archiveDelayMs = 100;
        ReplyGate& archive = world.holdArchive(FakeServer::Response::kBeforeEnd);
        PseudoTerminal terminal(80);
        QVERIFY(terminal.ready());
        Cartwheel cartwheel(home, &world);
        cartwheel.env.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        // The bar goes to standard error, the one stream on the terminal here. The stage lines
        // come through the pipe and can be compared as a plain list at the end.
        terminal.attach(cartwheel.process, {STDERR_FILENO});
        cartwheel.start({QStringLiteral("play")});
        // A bar with the speed: more than 40 columns.
        WAIT_VERIFY(terminal.written().contains(QStringLiteral("KB/s")));
        // The new width is set before the signal is sent, since the program reads the width when
        // it hears of the change. The signal is sent by hand because the terminal is not the
        // program's controlling terminal.
        terminal.setColumns(40);
        ::kill(pid_t(cartwheel.process.processId()), SIGWINCH);
        // One row up, back to the first column, then erase to the end of the screen. A bar of more
        // than 40 columns covers two rows once the terminal is 40 wide, so its first row is one
        // above the cursor. Without the step up, its first half would stay on the screen.
        const QString redraw = QStringLiteral("\033[1A\r\033[J");
        WAIT_VERIFY(terminal.written().contains(redraw));
        archive.open();
        const Run run = cartwheel.finish();
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, kFirstRun);
        // From there on no drawn line is wider than the new width allows.
        const QString after = terminal.written().section(redraw, 1);
        for (const QString& drawn : after.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
            QString shown = drawn;
            shown.remove(QStringLiteral("\033[K")).remove(QStringLiteral("\033[J"));
            // Strictly less than 40, as a line that fills the last column can wrap by itself and
            // put the next redraw one row off.
            QVERIFY2(shown.size() < 40, qPrintable(shown));
        }
    }

    void interruptCancelsTheDownload() {
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        world.holdArchive(); // still downloading when the signal comes
        Cartwheel cartwheel(home, &world);
        cartwheel.start({QStringLiteral("play")});
        // A whole line means that "Getting Ares" has been printed, so the command is past its
        // start and in its first stage. The archive is held back, so it cannot leave that stage by
        // itself.
        WAIT_VERIFY(cartwheel.process.canReadLine());
        ::kill(pid_t(cartwheel.process.processId()), SIGINT);
        const Run run = cartwheel.finish();
        // 130 is what shells report for a program ended by Ctrl-C, 128 plus SIGINT's number 2.
        QCOMPARE(run.code, 130);
        // The cancellation is the last line of standard output and no "Getting the game" comes
        // before it, so the flow did not go on to its next step.
        QCOMPARE(run.out, (QStringList{QStringLiteral("Getting Ares"),
                                       QStringLiteral("Cancelled. Nothing was changed.")}));
        QVERIFY(
            QDir(Paths::support()).entryList({QStringLiteral("download-*")}, QDir::Dirs).isEmpty());
    }

    // SIGINT, SIGTERM and a hang-up end a command alike, with or without a terminal: 130, the
    // cancellation where it can still be read, nothing of the download left, ares left running.
    // With a terminal the program is its session's leader, so closing the terminal's far end
    // is the hang-up a closed window gives.
    void signalsEndACommand_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("withTerminal");
        QTest::addColumn<bool>("duringPlay");
        // Three signals, with or without a terminal, during the download or during play: 3 x 2 x 2
        // = 12 rows.
        for (const auto& [name, signal] :
             {std::pair{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}}) {
            for (const bool terminal : {false, true}) {
                for (const bool play : {false, true}) {
                    QTest::addRow("%s, %s, %s", name, terminal ? "terminal" : "pipes",
                                  play ? "during play" : "during the download")
                        << signal << terminal << play;
                }
            }
        }
    }
    void signalsEndACommand() {
        QFETCH(int, signal);
        QFETCH(bool, withTerminal);
        QFETCH(bool, duringPlay);
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        // The emulator download stops sending after its first byte and never ends.
        for (const QString& route :
             {QStringLiteral("/releases/ares.zip"), QStringLiteral("/releases/ares.AppImage")}) {
            // `route` is captured by value because the loop's variable is gone by the time a
            // request arrives. `world` outlives its own handlers and can be captured by reference.
            // Both routes are covered, since which of them is asked for depends on the build.
            world.files.on("GET", route, [&world, route](const FakeServer::Request&) {
                FakeServer::Response response =
                    route.endsWith(u".zip") ? world.archiveResponse() : world.appImageResponse();
                response.stallAfter = 1;
                return response;
            });
        }
        const QString pidFile = home.path() + QStringLiteral("/ares.pid");
        const QString goFile = home.path() + QStringLiteral("/ares.go");
        const QString doneFile = home.path() + QStringLiteral("/ares.done");
        if (duringPlay) {
            // Laid out as an installed copy together with a stored game, so play goes straight to
            // the emulator. For the other rows the support folder is left empty and play has to
            // download.
            const QString bundle = Paths::inSupport(QStringLiteral("Ares/ares.app"));
            QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
            const QString program = bundle + QStringLiteral("/Contents/MacOS/ares");
            QVERIFY(
                writeText(program, QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > '%1'\n"
                                                  "while [ ! -e '%2' ]; do sleep 0.05; done\n"
                                                  ": > '%3'\n")
                                       .arg(pidFile, goFile, doneFile)
                                       .toUtf8()));
            QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
            makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        }

        Cartwheel cartwheel(home, &world);
        int master = -1;
        if (withTerminal) {
            // Opened by hand and not through PseudoTerminal, because this test has to close the
            // master end in the middle of the run and the program needs the terminal as its
            // controlling one.
            master = ::posix_openpt(O_RDWR | O_NOCTTY);
            QVERIFY(master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0);
            // Only this end may hold it, or closing it would not hang the terminal up.
            ::fcntl(master, F_SETFD, FD_CLOEXEC);
            // ptsname() returns a buffer of its own that a later call may overwrite, so the name
            // is copied here, before the child is made.
            const QByteArray slave = ::ptsname(master);
            // Its own session, with the terminal as its controlling terminal.
            cartwheel.process.setChildProcessModifier([slave] {
                ::setsid();
                // The order counts: setsid() first makes the child a session leader without a
                // terminal, and only such a process can take one with TIOCSCTTY. With that in
                // place the kernel sends the hang-up when the master closes.
                const int fd = ::open(slave.constData(), O_RDWR);
                ::ioctl(fd, TIOCSCTTY, 0);
                for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
                    ::dup2(fd, stream);
            });
        }
        QByteArray shown;
        // Collects what the terminal has so far and adds it to `shown`, so repeated calls see the
        // whole text. This master end can block, so poll() with a timeout of 0 asks first. Once
        // the program is gone, poll() may report just a hang-up, and without POLLIN the loop ends.
        const auto readTerminal = [&] {
            char buffer[4096];
            pollfd ready{master, POLLIN, 0};
            while (::poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0) break;
                shown.append(buffer, n);
            }
            return QString::fromUtf8(shown);
        };
        const QString stage =
            duringPlay ? QStringLiteral("Playing") : QStringLiteral("Getting Ares");
        // The file host has had the request: the download is under way, and stays so.
        const auto downloading = [&] {
            // The server has recorded a request for the emulator file. This sign works with and
            // without a terminal and does not depend on how the stage is printed.
            for (const FakeServer::Request& request : world.files.requests())
                if (request.path.startsWith("/releases/")) return true;
            return false;
        };
        cartwheel.start({QStringLiteral("play")});
        if (duringPlay)
            WAIT_VERIFY(QFileInfo::exists(pidFile));
        else
            WAIT_VERIFY(downloading());
        // On a terminal the stage must also have been shown, so that the hang-up or the signal
        // does not come before the program has written to it.
        if (withTerminal) WAIT_VERIFY(readTerminal().contains(stage));
        // For a hang-up on a terminal no signal is sent, since closing the last master end makes
        // the kernel do it. std::exchange() leaves -1 in `master`, and the later reads and the
        // second close are skipped.
        if (withTerminal && signal == SIGHUP)
            ::close(std::exchange(master, -1)); // the terminal goes away
        else
            ::kill(pid_t(cartwheel.process.processId()), signal);
        const Run run = cartwheel.finish();
        QCOMPARE(run.code, 130);
        // After a closed terminal there is nothing left to read, so the text is empty. The
        // cancellation is therefore asked for only during a download and only where the output
        // could still be read.
        const QString said = withTerminal ? (master >= 0 ? readTerminal() : QString())
                                          : run.out.join(u'\n') + run.err;
        if (master >= 0) ::close(master);
        if (!duringPlay && !(withTerminal && signal == SIGHUP))
            QVERIFY2(said.contains(QStringLiteral("Cancelled. Nothing was changed.")),
                     qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("QNetwork")), qPrintable(said));
        // The folder for the partial download is removed however the command was ended.
        QCOMPARE(QDir(Paths::support()).entryList({QStringLiteral("download-*")}, QDir::Dirs),
                 QStringList());
        if (duringPlay) {
            // ares plays on after we have gone, and ends only when told.
            QVERIFY(!QFileInfo::exists(doneFile));
            // An empty go file is enough, because the script looks only at whether it exists. If
            // the signal had ended the emulator along with the command, the done file would not
            // appear and the wait would fail.
            QVERIFY(writeText(goFile, QByteArray()));
            WAIT_VERIFY(QFileInfo::exists(doneFile));
        }
    }

    // A first play cancelled during the game's download has installed the emulator: the
    // command line says so rather than that nothing changed.
    void cancelAfterAresWasInstalledSaysSo() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        // The emulator's file is served as usual, while the game's reply stops after one byte. The
        // command is thus held between an installed emulator and a missing game, which is the
        // state this test is about.
        world.files.on("GET", QStringLiteral("/rom/Rivvet64.z64"),
                       [&world](const FakeServer::Request&) {
                           FakeServer::Response response = world.romResponse();
                           response.stallAfter = 1; // and never more
                           return response;
                       });
        Cartwheel cartwheel(home, &world);
        cartwheel.start({QStringLiteral("play")});
        // The lambda is called inside the condition, so the server's list is looked at anew each
        // time the condition is tried. A request for the game also proves that the emulator's part
        // is over.
        WAIT_VERIFY([&] {
            for (const FakeServer::Request& request : world.files.requests())
                if (request.path == "/rom/Rivvet64.z64") return true;
            return false;
        }());
        ::kill(pid_t(cartwheel.process.processId()), SIGINT);
        const Run run = cartwheel.finish();
        QCOMPARE(run.code, 130);
        QCOMPARE(run.out,
                 (QStringList{QStringLiteral("Getting Ares"), QStringLiteral("Getting the game"),
                              CliTexts::cancelledAfterAresInstalled}));
        // The two halves of the message hold on disk as well: the emulator stays, and no partial
        // game file has taken the stored game's name.
        QVERIFY(QFileInfo::exists(Paths::inSupport(Paths::aresName)));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
    }

    // Where our folders are: relative XDG folders are ignored, a missing HOME is the
    // account's home, and without any home a command writes nothing and says so.
    void homeAndXdgFolders() {
        TestHome home;
        // A folder apart from the home. A relative path taken at its word would be created under
        // it, and the check after the first run looks for exactly that.
        QTemporaryDir workingFolder;
        Cartwheel cartwheel(home, nullptr);
        cartwheel.env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("relative/data"));
        cartwheel.env.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("relative/config"));
        cartwheel.env.insert(QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("relative/cache"));
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        cartwheel.process.setWorkingDirectory(workingFolder.path());
        Run run = cartwheel({QStringLiteral("status"), QStringLiteral("--json")});
        QCOMPARE(run.code, 0);
        const QJsonObject report = QJsonDocument::fromJson(run.out.join(u'\n').toUtf8()).object();
        // The three relative values are passed over, and the support folder is the usual one under
        // HOME.
        QCOMPARE(report.value("supportFolder").toString(),
                 home.path() + QStringLiteral("/.local/share/Rivvet64 Player"));
        QVERIFY(!QFileInfo::exists(workingFolder.filePath(QStringLiteral("relative"))));

        // HOME unset: the account's home from the password database.
        const QByteArray savedHome = qgetenv("HOME");
        // HomeFolder::settle() is called in this process. HOME is put back before the first check,
        // because a failed QVERIFY leaves the function at once and the tests after it would run
        // without a home.
        qunsetenv("HOME");
        const bool settled = HomeFolder::settle();
        const QByteArray found = qgetenv("HOME");
        qputenv("HOME", savedHome);
        QVERIFY(settled);
        const passwd* account = ::getpwuid(::getuid());
        QVERIFY(account);
        // settle() must have found the folder that the password database names for the current
        // user, and must have put it into HOME.
        QCOMPARE(found, QByteArray(account->pw_dir));

        // An account that the password database does not know, without HOME: no home at all.
        if (::geteuid() != 0) QSKIP("Running as an account without a home needs root.");
        Cartwheel homeless(home, nullptr);
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            homeless.env.remove(QString::fromLatin1(name));
        homeless.process.setProcessEnvironment(homeless.env);
        homeless.process.setWorkingDirectory(workingFolder.path());
        homeless.process.setChildProcessModifier([] {
            constexpr id_t nobodyKnown = 54321;
            // The group goes first, because after setuid() the process is no longer root and could
            // not change it. _exit() ends the forked child without running the test program's own
            // cleanup, and 99 cannot be mistaken for the 1 that is expected below.
            if (::setgid(nobodyKnown) != 0 || ::setuid(nobodyKnown) != 0) ::_exit(99);
        });
        // In QFileDevice's permissions each hexadecimal digit stands for one class of user, and 7
        // means read, write and execute. The unknown account can then use the working folder,
        // which would otherwise be closed to it.
        QFile::setPermissions(workingFolder.path(), QFileDevice::Permissions(0x7777));
        // An empty home joined with the usual path would give /.local/share at the root of the
        // disk. The folder may be there for other reasons, so the test compares before and after
        // instead of asking for its absence.
        const bool rootHadLocal =
            QFileInfo::exists(QStringLiteral("/.local/share/Rivvet64 Player"));
        run = homeless({QStringLiteral("status")});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err.trimmed(), Texts::noHomeFolder);
        QCOMPARE(QFileInfo::exists(QStringLiteral("/.local/share/Rivvet64 Player")), rootHadLocal);
    }

    void interruptWhilePlayingLeavesTheEmulatorRunning() {
        TestHome home;
        // An emulator that writes to its standard error after we are gone.
        const QString bundle = Paths::inSupport(QStringLiteral("Ares/ares.app"));
        const QString pidFile = home.path() + QStringLiteral("/ares.pid");
        const QString doneFile = home.path() + QStringLiteral("/ares.done");
        QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
        QFile program(bundle + QStringLiteral("/Contents/MacOS/ares"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // It goes on only when told, so the test knows it still runs when we have left.
        const QString goFile = home.path() + QStringLiteral("/ares.go");
        // The placeholders are filled in the order %1 process id, %2 done, %3 go. The script
        // writes to its standard error before it makes the done file. If the broken pipe ended it
        // at that write, the done file would be missing and the last wait would fail.
        program.write(QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > '%1'\n"
                                     "while [ ! -e '%3' ]; do sleep 0.05; done\n"
                                     "echo 'late line' >&2\n: > '%2'\n")
                          .arg(pidFile, doneFile, goFile)
                          .toUtf8());
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);

        // Like a terminal: Ctrl-C goes to the whole foreground process group.
        Cartwheel cartwheel(home, nullptr);
        // The program gets a process group of its own. The signal below goes to the negative id,
        // which means the whole group, and without this step that group would not exist or would
        // include the test itself.
        cartwheel.process.setChildProcessModifier([] { ::setpgid(0, 0); });
        cartwheel.start({QStringLiteral("play")});
        WAIT_VERIFY(QFileInfo::exists(pidFile));
        ::kill(-pid_t(cartwheel.process.processId()), SIGINT);
        // We leave without waiting for the emulator, which has not finished yet.
        const Run run = cartwheel.finish();
        // The command came back while the emulator still waits for its go file, so it cannot have
        // waited for the emulator's end.
        QCOMPARE(run.code, 130);
        QCOMPARE(run.out, (QStringList{QStringLiteral("Starting"), QStringLiteral("Playing...")}));
        // One line says why the emulator is still there.
        QCOMPARE(run.err, CliTexts::aresStillRuns + u'\n');
        // The go file has not been written yet, so a done file at this point would mean that the
        // emulator did not wait.
        QVERIFY(!QFileInfo::exists(doneFile));
        // It outlives us, also past its write into the pipe we no longer read.
        QVERIFY(writeFile(goFile, QByteArray()));
        WAIT_VERIFY(QFileInfo::exists(doneFile));
    }

    // use-ares keeps only what the launcher can start; anything else would hide our own copy
    // behind a failure on every press.
    void useAresAcceptsOnlyWhatCanStart_data() {
        QTest::addColumn<QString>("kind");
        // {path} and {shown} are filled in by the test, because the home's path is known only when
        // it runs. {shown} is the path with a line break replaced, as a message prints it.
        QTest::addColumn<QString>("details"); // empty: accepted
        const QString notFound = QStringLiteral("Could not find the program inside ares.app.\n");
        QTest::newRow("a bundle") << "bundle" << QString();
        QTest::newRow("a bundle without its program")
            << "empty bundle" << notFound + "No executable program at {path}/Contents/MacOS/ares.";
        QTest::newRow("a folder") << "folder"
                                  << notFound +
                                         "No executable program at {path}/Contents/MacOS/ares.";
        QTest::newRow("a text file") << "text" << notFound + "{path} is not an executable file.";
        QTest::newRow("nothing") << "nothing" << notFound + "Nothing exists at {path}.";
        // The file name itself holds a line break followed by what looks like a status line.
        // Printed as it is, it would give a line of its own.
        QTest::newRow("nothing, at a path with a line break")
            << "nothing\nEmulator: forged" << notFound + "Nothing exists at {shown}.";
#ifndef Q_OS_MACOS
        QTest::newRow("a program") << "program" << QString();
        QTest::newRow("an empty file that may be executed")
            << "empty program"
            << "{path} is an empty file, which cannot run on this computer.";
        QTest::newRow("a text file that may be executed")
            << "text program"
            << "{path} is text that starts with not a program, which cannot run on this computer.";
#endif
    }
    void useAresAcceptsOnlyWhatCanStart() {
        QFETCH(QString, kind);
        QFETCH(QString, details);
        const bool accepted = details.isEmpty();
        TestHome home;
        // A copy of our own is installed too. When a path is refused, status must still name this
        // copy, which shows that the refusal did not replace it.
        const FakeAres ours = makeFakeAres(Paths::inSupport(Paths::aresName));
        QString path = home.path() + QStringLiteral("/Apps/ares.app");
        const auto executable = [](const QString& file) {
            return QFile::setPermissions(file,
                                         QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        // Each kind lays out what `path` names. The default path inside Apps is kept just for the
        // bundle without its program. For the "nothing" kinds no file is made, and the kind's own
        // text, line break included, becomes the file name.
        if (kind == QStringLiteral("bundle")) {
            path = makeFakeAres(home.path() + QStringLiteral("/Apps")).bundle;
        } else if (kind == QStringLiteral("empty bundle")) {
            QDir().mkpath(path + QStringLiteral("/Contents/MacOS"));
        } else if (kind == QStringLiteral("folder")) {
            path = home.path() + QStringLiteral("/Apps");
            QDir().mkpath(path);
        } else if (kind == QStringLiteral("text")) {
            path = home.path() + QStringLiteral("/notes.txt");
            QVERIFY(writeFile(path, "not a program\n"));
        } else if (kind == QStringLiteral("program")) {
            path = makeFakeAres(home.path() + QStringLiteral("/Apps")).program;
        } else if (kind == QStringLiteral("empty program")) {
            path = home.path() + QStringLiteral("/Apps/ares");
            QVERIFY(writeFile(path, {}) && executable(path));
        } else if (kind == QStringLiteral("text program")) {
            path = home.path() + QStringLiteral("/Apps/ares");
            QVERIFY(writeFile(path, "not a program\n") && executable(path));
        } else if (kind.startsWith(QStringLiteral("nothing"))) {
            path = home.path() + u'/' + kind;
        }
        // One character takes the place of the line break, so the shown path has the same length
        // as the real one but stays on one line.
        const QString shown = QString(path).replace(u'\n', QChar::ReplacementCharacter);

        Cartwheel cartwheel(home, nullptr);
        Run run = cartwheel({QStringLiteral("use-ares"), QStringLiteral("--details"), path});
        QCOMPARE(run.code, accepted ? 0 : 1);
        if (accepted) {
            QCOMPARE(run.err, QString());
            QCOMPARE(run.out, QStringList{QStringLiteral("Cartwheel will use %1.").arg(path)});
        } else {
            QCOMPARE(run.out, QStringList());
            // The expected text is the message, then the details with their placeholders filled,
            // then a line feed. The whole is compared, so an extra line would fail.
            QCOMPARE(
                run.err,
                QStringLiteral("%1 is not an application that Cartwheel can start.\n").arg(shown) +
                    QString(details)
                        .replace(QStringLiteral("{path}"), path)
                        .replace(QStringLiteral("{shown}"), shown) +
                    u'\n');
        }
        run = cartwheel({QStringLiteral("status")});
        // An accepted path is marked as the player's own copy, and after a refusal the line names
        // the installed bundle without that mark.
        QCOMPARE(run.out.value(1), accepted
                                       ? QStringLiteral("Emulator: %1 (your own copy)").arg(path)
                                       : QStringLiteral("Emulator: %1").arg(ours.bundle));
    }

    // A word that can only be a file the player meant, naming none, is a usage error of its
    // own; any other word is an unknown command.
    void anArgumentNamingNoFile_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("error");
        QTest::newRow("a path") << "./nowhere/game.bin"
                                << "./nowhere/game.bin: no such file.";
        QTest::newRow(".z64") << "missing.z64"
                              << "missing.z64: no such file.";
        QTest::newRow(".V64") << "missing.V64"
                              << "missing.V64: no such file.";
        QTest::newRow(".n64") << "missing.n64"
                              << "missing.n64: no such file.";
        // A slash makes the word a path. The line break in it is shown as U+FFFD, so the text
        // behind it cannot start a line of its own.
        QTest::newRow("a line break") << "a/b\nEmulator: x"
                                      << "a/b\uFFFDEmulator: x: no such file.";
        // No slash and no ROM ending, so the word is read as a misspelt command and a suggestion
        // is made.
        QTest::newRow("a word") << "paly"
                                << "unknown command \"paly\" (did you mean \"play\"?)";
    }
    void anArgumentNamingNoFile() {
        QFETCH(QString, argument);
        QFETCH(QString, error);
        TestHome home;
        Cartwheel cartwheel(home, nullptr);
        const Run run = cartwheel({argument});
        QCOMPARE(run.code, 2);
        QCOMPARE(run.out, QStringList());
        QCOMPARE(run.err, QStringLiteral("cartwheel: %1\nTry 'cartwheel --help'.\n").arg(error));
    }

    // The offer says the current copy is kept exactly when a copy that runs is installed.
    void updateOfferNamesTheKeptCopy_data() {
        // The rows come from a shared helper and fill the columns `installed` and `kept`, which
        // the test fetches by these names.
        addInstalledCopyRows();
    }
    void updateOfferNamesTheKeptCopy() {
        QFETCH(QString, installed);
        QFETCH(bool, kept);
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        QVERIFY(layOutInstalledCopy(installed));
        // The recorded tag v1 is older than the v146 that the fake services offer, so an offer is
        // made whatever the row has laid out.
        QVERIFY(writeFile(Paths::inSupport(Paths::versionFileName), "v1"));
        Cartwheel cartwheel(home, &world);
        const Run run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{Texts::updateOfferMessage(QStringLiteral("v146"), kept)});
        // The sentence is written out here on purpose. The comparison above takes its text from
        // Texts and would follow a change there, while this one fixes which rows must end with the
        // promise.
        QCOMPARE(run.out.value(0).endsWith(
                     QStringLiteral(" Your current copy is kept until the new one works.")),
                 kept);
    }

    // A store reply past its size limit, or one that cannot be unpacked, is a reply that could
    // not be read: the player never hears of a page that changed.
    void aStoreReplyNotReadSaysSo_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("details");
        // The two limits are 16 x 1024 x 1024 = 16777216 bytes for the page and 64 x 1024 = 65536
        // for the link reply.
        QTest::newRow("page over its limit") << "page"
                                             << "the reply is larger than 16777216 bytes";
        QTest::newRow("link reply over its limit") << "link"
                                                   << "the reply is larger than 65536 bytes";
        QTest::newRow("page that unpacks without end") << "page bomb"
                                                       << "could not be decompressed";
    }
    void aStoreReplyNotReadSaysSo() {
        QFETCH(QString, reply);
        QFETCH(QString, details);
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        // The emulator is already there, so play goes straight on to the game and meets the
        // store's reply first.
        makeFakeAres(Paths::inSupport(Paths::aresName));
        FakeServer::Response response;
        if (reply == QStringLiteral("page bomb")) {
            // 200 million zero bytes pack into a small reply. What arrives is short, and the size
            // shows only while it is being unpacked.
            response.body = gzipOfZeros(200'000'000);
            response.headers.append({QByteArray("Content-Encoding"), QByteArray("gzip")});
        } else {
            // One byte more than the limit, the smallest reply that must be refused.
            response.generatedBytes =
                (reply == QStringLiteral("page") ? 16 * 1024 * 1024 : 64 * 1024) + 1;
        }
        // The link is asked for with a POST after the page was read, so in this row the page keeps
        // its normal reply and the flow gets as far as the link.
        if (reply == QStringLiteral("link"))
            world.store.on("POST", QStringLiteral("/rivvet64/file/%1").arg(FakeServices::uploadId),
                           response);
        else
            world.store.on("GET", QStringLiteral("/rivvet64"), response);
        Cartwheel cartwheel(home, &world);
        const Run run = cartwheel({QStringLiteral("play"), QStringLiteral("--details")});
        QCOMPARE(run.code, 1);
        const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0),
                 QStringLiteral("Could not read the Gamestall page. Try again in a moment."));
        QVERIFY2(lines.value(1).contains(details), qPrintable(run.err));
    }

    // The default Linux repository's build tags read as "{version} (build of {date})" in
    // status and the offer, while the JSON and the comparison keep the whole tag.
    void buildTagsAsShown_data() {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("shown");
        // The tag is a version, "@", a date, "_" and a number. The number is dropped from what is
        // shown: v148@2026-08-16_1786894023 reads v148 (build of 2026-08-16).
        QTest::newRow("a build") << "v148@2026-08-16_1786894023"
                                 << "v148 (build of 2026-08-16)";
        QTest::newRow("a dotted version") << "v147.1@2026-01-02_1767312000"
                                          << "v147.1 (build of 2026-01-02)";
        QTest::newRow("a plain version") << "v146"
                                         << "v146";
        // The short form needs the whole pattern. A tag without the number, without a version in
        // front or with text behind it is shown as it is, so nothing of it gets lost.
        QTest::newRow("no epoch") << "v148@2026-08-16"
                                  << "v148@2026-08-16";
        QTest::newRow("no version") << "nightly@2026-08-16_1"
                                    << "nightly@2026-08-16_1";
        QTest::newRow("text after it") << "v148@2026-08-16_1 rc"
                                       << "v148@2026-08-16_1 rc";
    }
    void buildTagsAsShown() {
        if (Platform::macWords) QSKIP("the Linux repository's tags");
        QFETCH(QString, tag);
        QFETCH(QString, shown);
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        // A copy of our own that carries `tag`.
        QVERIFY(writeFile(Paths::inSupport(QStringLiteral("Ares/ares.AppImage")), "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(Paths::inSupport(QStringLiteral("Ares/ares.AppImage")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(
            writeText(Paths::inSupport(QStringLiteral("Ares/.ares-version.txt")), tag.toUtf8()));
        // The tag is written twice, inside the copy and beside it in the support folder, as an
        // installed copy has it.
        QVERIFY(writeText(Paths::inSupport(Paths::versionFileName), tag.toUtf8()));
        Cartwheel cartwheel(home, &world);

        Run run = cartwheel({QStringLiteral("status")});
        QVERIFY2(run.out.contains(QStringLiteral("Version: ") + shown),
                 qPrintable(run.out.join(u'\n')));
        // Scripts read the JSON, so the version there is the whole tag, number included.
        run = cartwheel({QStringLiteral("status"), QStringLiteral("--json")});
        QCOMPARE(QJsonDocument::fromJson(run.out.value(0).toUtf8())
                     .object()
                     .value("emulator")
                     .toObject()
                     .value("version")
                     .toString(),
                 tag);

        // The release list now names the very tag that is installed. The comparison must find them
        // equal and say so, with the short form in the sentence.
        world.tagName = tag;
        run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{QStringLiteral("Ares %1 is the newest version.").arg(shown)});
        // The same version built anew is still newer, and reads so.
        world.tagName = QStringLiteral("v148@2026-08-30_1788103623");
        run = cartwheel({QStringLiteral("check-update")});
        // Cuts the output at its first full stop and puts the stop back, which leaves the first
        // sentence. The new tag has no dot in it, so the cut falls at the sentence's end. What
        // follows about the current copy is tested elsewhere.
        QCOMPARE(run.out.value(0).section(u'.', 0, 0) + u'.',
                 QStringLiteral("Version v148 (build of 2026-08-30) can be downloaded."));
    }

    // The window without a display: one sentence and exit 1 instead of Qt's abort; a terminal
    // command still works.
    void noDisplay_data() {
        QTest::addColumn<QString>("display");
        QTest::newRow("no DISPLAY") << QString();
        QTest::newRow("DISPLAY names no server") << QStringLiteral(":987");
    }
    void noDisplay() {
        if (Platform::macWords) QSKIP("macOS always has its display");
        QFETCH(QString, display);
        TestHome home;
        Cartwheel cartwheel(home, nullptr);
        // Each of these could lead Qt to a display or to another platform plugin on the computer
        // that runs the tests. Just DISPLAY is set again, and only for the row that names a server
        // which does not exist.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"})
            cartwheel.env.remove(QString::fromLatin1(name));
        if (!display.isEmpty()) cartwheel.env.insert(QStringLiteral("DISPLAY"), display);
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        // No arguments means the window. The exit code must be 1 with one sentence, where an abort
        // inside Qt would end the process by a signal.
        Run run = cartwheel({});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QStringLiteral("Cartwheel's window needs a display. In a terminal, use "
                                         "'cartwheel play' (see 'cartwheel --help').\n"));
        QCOMPARE(cartwheel({QStringLiteral("status")}).code, 0);
    }

    // An ares without the Nintendo 64 core: named by status, refused when asked for, and
    // passed over by play, which downloads one that can play.
    void anAresWithoutTheCore() {
        if (Platform::macWords) QSKIP("the Linux candidates only");
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        const QString bin = home.path() + QStringLiteral("/bin");
        const QString onPath = bin + QStringLiteral("/ares");
        QVERIFY(QDir().mkpath(bin));
        // The link gives a prepared program the name "ares" on a PATH that holds nothing else. The
        // program's path is fixed when the tests are built.
        QVERIFY(QFile::link(QStringLiteral(CARTWHEEL_ARES_WITHOUT_CORE), onPath));
        Cartwheel cartwheel(home, &world);
        cartwheel.env.insert(QStringLiteral("PATH"), bin);
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        const QString refusal = QStringLiteral(
            "%1 cannot play Nintendo 64 games: this build of ares has no Nintendo 64 core.");

        Run run = cartwheel({QStringLiteral("status")});
        QCOMPARE(run.out.value(1),
                 QStringLiteral("Emulator: none (found %1, which cannot play Nintendo 64 games)")
                     .arg(onPath));
        // Asked for by name, the copy is refused with the reason. No release is looked up, so the
        // command does not quietly download another one instead.
        run = cartwheel({QStringLiteral("play"), QStringLiteral("--use-existing")});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err.trimmed(), refusal.arg(onPath));
        QCOMPARE(world.githubRequests(), 0);
        run = cartwheel({QStringLiteral("use-ares"), onPath});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err.trimmed(), refusal.arg(onPath));
        run = cartwheel({QStringLiteral("status"), QStringLiteral("--json")});
        const QJsonObject emulator = QJsonDocument::fromJson(run.out.value(0).toUtf8())
                                         .object()
                                         .value("emulator")
                                         .toObject();
        // The JSON report leaves out a copy that cannot play, while the plain status above names
        // it together with the reason.
        QCOMPARE(emulator.value("kind").toString(), QStringLiteral("none"));

        // There is no question this time. Without a terminal, an offer would have ended the
        // command with 1, as in offerWithoutAndWithAnswer, so exit 0 shows that the found copy was
        // not offered at all.
        run = cartwheel({QStringLiteral("play")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, kFirstRun);

        // A choice that names such a build is set aside, and status says why.
        const QString chosen = home.path() + QStringLiteral("/my-ares");
        // The choice is made while the link points to a program with the core, because use-ares
        // would refuse the other one.
        QVERIFY(QFile::link(QStringLiteral(CARTWHEEL_ARES_WITH_CORE), chosen));
        QCOMPARE(cartwheel({QStringLiteral("use-ares"), chosen}).code, 0);
        QVERIFY(cartwheel({QStringLiteral("status")})
                    .out.contains(QStringLiteral("Emulator: %1 (your own copy)").arg(chosen)));
        // The link is exchanged behind the setting's back: the saved path stays the same while the
        // program behind it loses its core. The check therefore has to be made when the choice is
        // used and not just when it is saved.
        QVERIFY(QFile::remove(chosen));
        QVERIFY(QFile::link(QStringLiteral(CARTWHEEL_ARES_WITHOUT_CORE), chosen));
        run = cartwheel({QStringLiteral("status")});
        QCOMPARE(run.out.value(1),
                 QStringLiteral("Emulator: %1")
                     .arg(Paths::inSupport(QStringLiteral("Ares/ares.AppImage"))));
        QVERIFY(run.out.contains(
            QStringLiteral("Not used: %1 (chosen, but it cannot play Nintendo 64 games)")
                .arg(chosen)));
        // The copy downloaded earlier in this test is used, and the game is stored already, so
        // there are only two stages.
        run = cartwheel({QStringLiteral("play")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, (QStringList{QStringLiteral("Starting"), QStringLiteral("Playing...")}));
    }

    // Settings that cannot be written: use-ares fails and keeps the earlier choice;
    // --fullscreen holds for the run and says on standard error that it was not saved.
    void settingsThatCannotBeSaved() {
        if (Platform::macWords) QSKIP("the settings are the user defaults on macOS");
        TestHome home;
        const FakeAres first = makeFakeAres(home.path() + QStringLiteral("/First"));
        const FakeAres second = makeFakeAres(home.path() + QStringLiteral("/Second"));
        Cartwheel cartwheel(home, nullptr);
        // A first choice is saved while the settings can still be written. It creates the file and
        // is the value that must survive.
        QCOMPARE(cartwheel({QStringLiteral("use-ares"), first.bundle}).code, 0);
        const QString file = home.path() + QStringLiteral("/.config/Cartwheel/Cartwheel.conf");
        const QByteArray saved = readFile(file);
        QVERIFY(saved.contains("externalAresPath"));
        const QStringList before = treeOf(Paths::support());
        // Keeps the file from being changed while `pin` lives. Where that does not work there is
        // nothing to test and the row is skipped.
        Pinned pin(file);
        if (!pin.holds()) QSKIP("this file system refuses nothing");

        // Saving the choice is the whole purpose of this command, so it fails. With --details the
        // error also names the file and the reason.
        Run run =
            cartwheel({QStringLiteral("use-ares"), QStringLiteral("--details"), second.bundle});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.startsWith(QStringLiteral("Cartwheel could not save its settings.\n") +
                                    file + QStringLiteral(": ")),
                 qPrintable(run.err));
        // Here the setting is a side effect. The command succeeds, reports fullscreen as on for
        // this run, and puts the warning on standard error, where it does not mix with the report.
        run = cartwheel({QStringLiteral("status"), QStringLiteral("--fullscreen")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.err, QStringLiteral("Cartwheel could not save its settings.\n"));
        QCOMPARE(run.out.value(1),
                 QStringLiteral("Emulator: %1 (your own copy)").arg(first.bundle));
        QVERIFY2(run.out.contains(QStringLiteral("Fullscreen: on")),
                 qPrintable(run.out.join(u'\n')));
        // Neither command may leave a half-written settings file or a change in the support
        // folder.
        QCOMPARE(readFile(file), saved);
        QCOMPARE(treeOf(Paths::support()), before);
    }

    // A signal counts only while it can still stop the work: after the download the unpack and
    // the swap run to their end, and then the update has succeeded.
    void interruptDuringAnUpdate_data() {
        // `code` and `outcome` differ because the same signal means two things: 130 while the
        // download can still be dropped, and 0 when the work runs on to its end.
        QTest::addColumn<bool>("duringUnpack");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("during the download")
            << false << 130 << "Cancelled. Your current Ares was not changed.";
        QTest::newRow("during the unpack") << true << 0 << "Ares v146 is installed.";
    }
    void interruptDuringAnUpdate() {
        QFETCH(bool, duringUnpack);
        QFETCH(int, code);
        QFETCH(QString, outcome);
        if (duringUnpack && !Platform::macWords)
            QSKIP("this build installs the emulator file as it is, with no unpack to wait for");
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        if (!duringUnpack) world.holdArchive(); // still downloading when the signal comes
        // Made for both rows. In the download row the helper is not reached before the signal ends
        // the command.
        const SlowUnpacker unpacker(home.path() + QStringLiteral("/bin"));
        Cartwheel cartwheel(home, &world);
        // The program must start from the prepared folder, since it looks for cartwheel-unzip
        // beside itself and would otherwise use the real one.
        cartwheel.process.setProgram(unpacker.cartwheel);

        cartwheel.start({QStringLiteral("update")});
        if (duringUnpack)
            WAIT_VERIFY(QFileInfo::exists(unpacker.started));
        else
            WAIT_VERIFY(cartwheel.process.canReadLine());
        ::kill(pid_t(cartwheel.process.processId()), SIGINT);
        // The program shows nothing when it takes the signal; its arrival is the last thing to
        // see before the unpack may end.
        WAIT_VERIFY(signalArrived(cartwheel.process.processId(), SIGINT));
        // Written only after the signal has reached the program. Earlier, the unpack could end
        // before the signal came and the row would show nothing about an interrupted unpack. The
        // download row does not need the file and is not disturbed by it.
        QVERIFY(writeFile(unpacker.go, QByteArray()));
        const Run run = cartwheel.finish();
        QCOMPARE(run.out, (QStringList{QStringLiteral("Getting Ares"), outcome}));
        QCOMPARE(run.code, code);
        // The home began without an emulator, so the folder exists afterwards exactly when the
        // update was carried out.
        QCOMPARE(QFileInfo::exists(Paths::inSupport(Paths::aresName)), duringUnpack);
    }

    // A hostile release list: its tag and asset names reach the terminal only as plain text.
    void serverTextIsPrintedWithoutControls() {
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        // The tag has ESC twice, BEL, the one-character form 0x9B and a zero character inside. A
        // plain string constructor would stop at the zero, so the length is passed along, less the
        // terminator that the array adds.
        static constexpr char16_t rawTag[] = u"v147\x1b[2J\x1b]0;owned\x07\u009b1m\0end";
        const QString tag = QString::fromUtf16(rawTag, std::size(rawTag) - 1);
        const QString asset = QStringLiteral("evil\r\x1b[31m.zip");
        // The release list this build asks for, and an asset it takes.
        const QString repository = Platform::macWords
                                       ? QStringLiteral("ares-emulator/ares")
                                       : QStringLiteral("pkgforge-dev/ares-emu-appimage");
        const QString goodAsset = Platform::macWords ? QStringLiteral("ares-macos-universal.zip")
                                                     : world.appImageAssetName();
        // Read by the handler at each request, so changing it between two commands changes the
        // reply. The lambda holds it by reference.
        bool withAsset = true;
        world.github.on(
            "GET", QStringLiteral("/repos/%1/releases/latest").arg(repository),
            [&](const FakeServer::Request&) {
                QJsonArray assets;
                const QString name = withAsset ? goodAsset : asset;
                assets.append(QJsonObject{
                    {"name", name},
                    {"size", 1},
                    {"browser_download_url",
                     world.files.url(QStringLiteral("/releases/ares.zip")).toString()}});
                return FakeServer::json(
                    QJsonDocument(QJsonObject{{"tag_name", tag}, {"assets", assets}}).toJson());
            });
        Cartwheel cartwheel(home, &world);
        const QString r(QChar::ReplacementCharacter);
        // Each control character becomes one U+FFFD and the harmless rest of a sequence stays as
        // text. ESC [2J turns into the replacement and "[2J", and the neighbours BEL and 0x9B give
        // two replacements in a row.
        const QString shownTag = "v147" + r + "[2J" + r + "]0;owned" + r + r + "1m" + r + "end";

        Run run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.code, 0);
        // Nothing is installed, so the sentence about keeping the current copy is left out, hence
        // false.
        QCOMPARE(run.out, QStringList{Texts::updateOfferMessage(shownTag, false)});

        // Now the list has just the asset with the unsuitable name. The command fails, and the
        // details list the names that it saw, which is how the asset's name gets to the terminal.
        withAsset = false;
        run = cartwheel({QStringLiteral("check-update"), QStringLiteral("--details")});
        QCOMPARE(run.code, 1);
        QVERIFY2(printable(run.err), qPrintable(run.err));
        QVERIFY2(
            run.err.contains(QStringLiteral("The latest Ares release (%1) has no ").arg(shownTag)),
            qPrintable(run.err));
        // The carriage return and the ESC next to each other become two replacements, followed by
        // the text "[31m.zip".
        QVERIFY(run.err.contains("evil" + r + r + "[31m.zip"));
    }

    // A tag or an asset name that holds a line break or a bidirectional control cannot print a
    // line of its own (here a fake "Emulator:" line) or reorder ours, wherever it is shown;
    // the JSON status keeps the tag as it is, escaped.
    void hostileTextStaysOnItsLine_data() {
        QTest::addColumn<QString>("hazard");
        // These are characters that end a line for some readers of the output, then characters
        // that change the direction of the text. Three rows hold two of them.
        const struct {
            const char* name;
            const char16_t* text;
        } rows[] = {{"LF", u"\n"},
                    {"CR LF", u"\r\n"},
                    {"NEL", u"\u0085"},
                    {"LS", u"\u2028"},
                    {"PS", u"\u2029"},
                    {"RLO", u"\u202E"},
                    {"LRE PDF", u"\u202A\u202C"},
                    {"RLI PDI", u"\u2067\u2069"}};
        for (const auto& row : rows)
            QTest::newRow(row.name) << QString::fromUtf16(row.text);
    }
    void hostileTextStaysOnItsLine() {
        QFETCH(QString, hazard);
        TestHome home;
        const QString worldFolder = home.path() + QStringLiteral("/world");
        CommandWorld world(worldFolder);
        const QString forged = QStringLiteral("Emulator: /usr/bin/evil");
        const QString tag = "v1" + hazard + forged;
        const QString badAsset = "evil" + hazard + forged + ".zip";
        const QString r(QChar::ReplacementCharacter);
        // One replacement for each UTF-16 unit: "v1", CR, LF and the forged text become "v1", two
        // U+FFFD and the forged text. The length stays the same and no line break is left.
        const QString shown = "v1" + QString(hazard.size(), r[0]) + forged;
        const QString shownAsset = "evil" + QString(hazard.size(), r[0]) + forged + ".zip";
        const QString repository = Platform::macWords
                                       ? QStringLiteral("ares-emulator/ares")
                                       : QStringLiteral("pkgforge-dev/ares-emu-appimage");
        const QString goodAsset = Platform::macWords ? QStringLiteral("ares-macos-universal.zip")
                                                     : world.appImageAssetName();
        // The real file in the fake services' folder. Its size goes into the list, because the
        // later update downloads it and needs an entry that fits.
        const QString file =
            Platform::macWords ? worldFolder + "/ares-macos-universal.zip" : world.appImageFile();
        const QString path = Platform::macWords ? QStringLiteral("/releases/ares.zip")
                                                : QStringLiteral("/releases/ares.AppImage");
        bool withGoodAsset = true;
        world.github.on(
            "GET", QStringLiteral("/repos/%1/releases/latest").arg(repository),
            [&](const FakeServer::Request&) {
                // The badly named asset is in the list every time and comes first, so the program
                // has to pass over it to find the right one.
                QJsonArray assets{
                    QJsonObject{{"name", badAsset},
                                {"size", 1},
                                {"browser_download_url", world.files.url(path).toString()}}};
                if (withGoodAsset)
                    assets.append(
                        QJsonObject{{"name", goodAsset},
                                    {"size", QFileInfo(file).size()},
                                    {"browser_download_url", world.files.url(path).toString()}});
                return FakeServer::json(
                    QJsonDocument(QJsonObject{{"tag_name", tag}, {"assets", assets}}).toJson());
            });
        Cartwheel cartwheel(home, &world);
        // No line but the status's own starts with "Emulator:".
        const auto forgedLines = [&](const QStringList& lines) {
            // Counts the lines that begin with the forged path, after optional spaces. The
            // status's own line names a folder in the test's home and does not match.
            return lines.filter(QRegularExpression(QStringLiteral("^\\s*Emulator: /usr"))).size();
        };

        Run run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{Texts::updateOfferMessage(shown, false)});

        withGoodAsset = false;
        run = cartwheel({QStringLiteral("check-update"), QStringLiteral("--details")});
        QCOMPARE(run.code, 1);
        const QStringList errLines = run.err.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(forgedLines(errLines), 0);
        const ReleaseSource source =
            Platform::macWords ? ReleaseSource::mac()
                               : ReleaseSource::forLinux(repository, Platform::machineArch());
        // Built by the same class as the program uses and given the raw tag, so the replacement
        // has to happen inside the message. The next check confirms that the shown form is what
        // comes out.
        QCOMPARE(errLines.value(0), source.noDownloadMessage(tag));
        QVERIFY2(errLines.value(0).contains(u'(' + shown + u')'), qPrintable(run.err));
        QVERIFY2(errLines.contains(shownAsset), qPrintable(run.err));

        withGoodAsset = true;
        // From here on the tag is stored on disk, and the status commands below show it as read
        // back from there and not from the network.
        run = cartwheel({QStringLiteral("update")});
        QCOMPARE(run.code, 0);
        QCOMPARE(forgedLines(run.out), 0);
        QVERIFY2(run.out.contains(Texts::updateInstalled(shown, false)),
                 qPrintable(run.out.join(u'\n')));

        run = cartwheel({QStringLiteral("status")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.filter(QRegularExpression(QStringLiteral("^Emulator: "))).size(), 1);
        QCOMPARE(forgedLines(run.out), 0);
        QVERIFY2(run.out.contains("Version: " + shown), qPrintable(run.out.join(u'\n')));

        run = cartwheel({QStringLiteral("status"), QStringLiteral("--json")});
        // One line of output, although the tag may hold a line break. JSON escapes it, and the
        // parsed value equals the raw tag, so nothing was replaced in it.
        QCOMPARE(run.out.size(), 1);
        const QJsonObject report = QJsonDocument::fromJson(run.out.value(0).toUtf8()).object();
        QCOMPARE(report.value("emulator").toObject().value("version").toString(), tag);
    }

    // Over https to a server whose certificate is not trusted, the command fails with its own
    // sentence and standard error holds nothing else: no warning from the network layer as the
    // process shuts down, whichever request met the certificate.
    void untrustedServerLeavesOnlyOurLines_data() {
        QTest::addColumn<bool>("listOverTls");
        QTest::newRow("release list") << true;
        QTest::newRow("emulator download") << false;
    }
    void untrustedServerLeavesOnlyOurLines() {
        QFETCH(bool, listOverTls);
        TestHome home;
        // Two servers give the same list, one over https with a certificate that is not trusted
        // and one over plain http.
        FakeServer tls;
        QVERIFY(tls.start(FakeServer::Tls::Untrusted));
        FakeServer plain;
        QVERIFY(plain.start());
        const QString repository = Platform::macWords
                                       ? QStringLiteral("ares-emulator/ares")
                                       : QStringLiteral("pkgforge-dev/ares-emu-appimage");
        const QString asset = Platform::macWords
                                  ? QStringLiteral("ares-macos-universal.zip")
                                  : "ares-v1-anylinux-" + Platform::machineArch() + ".AppImage";
        // The asset's address points to the https server in both lists. In the first row the list
        // itself cannot be fetched. In the second the list arrives over http and the failure comes
        // with the download.
        const QByteArray list =
            QJsonDocument(
                QJsonObject{{"tag_name", "v1"},
                            {"assets", QJsonArray{QJsonObject{
                                           {"name", asset},
                                           {"size", 1000},
                                           {"browser_download_url",
                                            tls.url(QStringLiteral("/ares")).toString()}}}}})
                .toJson();
        const QString listPath = QStringLiteral("/repos/%1/releases/latest").arg(repository);
        tls.on("GET", listPath, FakeServer::json(list));
        plain.on("GET", listPath, FakeServer::json(list));
        Cartwheel cartwheel(home, nullptr);
        const FakeServer& api = listOverTls ? tls : plain;
        // The address is given without a path, since the program adds /repos/... by itself.
        cartwheel.env.insert(QStringLiteral("CARTWHEEL_GITHUB_API"),
                             api.url(QString()).adjusted(QUrl::RemovePath).toString());
        cartwheel.process.setProcessEnvironment(cartwheel.env);

        const Run run = cartwheel({QStringLiteral("update")});
        QCOMPARE(run.code, 1);
        const QStringList lines = run.err.split(u'\n', Qt::SkipEmptyParts);
        // Exactly one line, so a warning from Qt's network classes during the request or at the
        // shutdown would fail the test.
        QVERIFY2(lines.size() == 1, qPrintable(run.err));
        // The sentence begins with the step that failed, which also proves that the row met the
        // certificate where it was meant to.
        const QString context = listOverTls ? QStringLiteral("Checking for a newer Ares")
                                            : QStringLiteral("Updating Ares");
        QVERIFY2(lines.value(0).startsWith(context + QStringLiteral(" failed: ")),
                 qPrintable(run.err));
    }

    void gameFileUpdatesAresAndReset() {
        TestHome home;
        CommandWorld world(home.path() + QStringLiteral("/world"));
        Cartwheel cartwheel(home, &world);

        // From here to the end one home is used, and each step builds on the one before: the game
        // added here is what the reset deletes later on.
        const QString bad = home.path() + QStringLiteral("/bad.z64");
        makeRom(bad, 100);
        Run run = cartwheel({QStringLiteral("add-game"), bad});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.startsWith(QStringLiteral("That file is not the right size")));
        const QString good = home.path() + QStringLiteral("/good.z64");
        makeRom(good, kGoodRomSize);
        run = cartwheel({QStringLiteral("add-game"), good});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out,
                 QStringList{QStringLiteral("Game file added. Run 'cartwheel play' to play.")});

        run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.code, 0);
        // Nothing installed yet: no current copy to keep.
        QCOMPARE(run.out, QStringList{QStringLiteral("Version v146 can be downloaded.")});
        run = cartwheel({QStringLiteral("update")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.value(0), QStringLiteral("Getting Ares"));
        QCOMPARE(run.out.value(1), QStringLiteral("Ares v146 is installed."));
        run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.out, QStringList{QStringLiteral("Ares v146 is the newest version.")});

        // This copy lies outside the support folder. The reset at the end must forget the choice
        // but leave the copy itself alone.
        const QString own = makeFakeAres(home.path() + QStringLiteral("/Apps")).bundle;
        run = cartwheel({QStringLiteral("use-ares"), own});
        QCOMPARE(run.code, 0);
        // An emulator chosen by the player is not ours to update, so there is neither an offer nor
        // a failure.
        run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.out, QStringList{QStringLiteral(
                              "You are using your own copy of Ares, so update it yourself.")});
        QCOMPARE(
            cartwheel({QStringLiteral("use-ares"), home.path() + QStringLiteral("/none")}).code, 1);

        run = cartwheel({QStringLiteral("reset")}); // no terminal to ask on: refused
        QCOMPARE(run.code, 2);
        QVERIFY(QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        // The refused reset left both the game and the kept release list. They are checked before
        // the real reset, as their absence afterwards would prove nothing otherwise.
        QVERIFY(QFileInfo::exists(ReleaseListRequest::cacheFolder()));
        run = cartwheel({QStringLiteral("reset"), QStringLiteral("--yes")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{QStringLiteral("Everything was deleted. The next 'cartwheel "
                                                     "play' downloads it again.")});
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        QVERIFY(!QFileInfo::exists(ReleaseListRequest::cacheFolder()));
        QVERIFY(QFileInfo::exists(own));

        // Without the kept list, the next check asks GitHub and answers as before.
        const int asked = world.githubRequests();
        run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{QStringLiteral("Version v146 can be downloaded.")});
        QCOMPARE(world.githubRequests(), asked + 1);
    }

    // A player's round: play, look at the saves and their backups, restore one, reset.
    void savesListRestoreAndReset() {
        TestHome home;
        FakeAresOptions options;
        // The fake writes these beside the game under the game's name, which gives Rivvet64.eeprom
        // and Rivvet64.bs1. 2048 bytes are shown as 2 KB and 1,200,000 as 1.2 MB, and both
        // together still round to 1.2 MB.
        options.saves = {{QStringLiteral(".eeprom"), QByteArray(2048, 'e')},
                         {QStringLiteral(".bs1"), QByteArray(1'200'000, 's')}};
        makeFakeAres(Paths::inSupport(Paths::aresName), options);
        // The header's title and code are what the lists below print as RIVVET64 (NRVE).
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize,
                RomHeader::named("RIVVET64", "NRVE"));
        // In this test a quick exit counts as a failed run, unlike in the others. The backup must
        // be made all the same, since a run that failed can have changed the saves too.
        const ShortestNormalRun quickExitFails(ShortestNormalRun::kLongAfterAnyQuickExit);
        Cartwheel cartwheel(home, nullptr);
        QCOMPARE(cartwheel({QStringLiteral("play")}).code, 1); // a quick exit, judged as failed

        Run run = cartwheel({QStringLiteral("saves")});
        QCOMPARE(run.code, 0);
        // A backup's folder is named by its time, which the test cannot know in advance. It is
        // read from the disk and put into the expected lines.
        const QString backup = QDir(Paths::inSupport(QStringLiteral("Saves backup")))
                                   .entryList({QStringLiteral("20*")}, QDir::Dirs)
                                   .value(0);
        QVERIFY(!backup.isEmpty());
        const QString cannotTell = QStringLiteral(
            "Cartwheel cannot tell whether Ares keeps saves elsewhere: it found no settings.bml "
            "it could read.");
        QCOMPARE(run.out,
                 (QStringList{cannotTell, "Save files now, in " + Paths::support() + ":",
                              "  Rivvet64.bs1  1.2 MB", "  Rivvet64.eeprom  2 KB",
                              "Backups, newest first, in " + Paths::support() + "/Saves backup:",
                              "  " + backup + "  RIVVET64 (NRVE), 2 files, 1.2 MB",
                              "      Rivvet64.bs1  1.2 MB", "      Rivvet64.eeprom  2 KB",
                              "Run 'cartwheel saves restore NAME' or 'cartwheel saves restore "
                              "latest' to put a backup back."}));

        run = cartwheel({QStringLiteral("status")});
        // The folder's name is parsed as a local time, and both the plain report and the JSON are
        // compared with it.
        const QDateTime made = QDateTime::fromString(backup, QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        QVERIFY2(run.out.contains("Saves: 2 files of RIVVET64 (NRVE), last backup " +
                                  made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                  " (Cartwheel cannot tell whether Ares keeps them elsewhere)"),
                 qPrintable(run.out.join(u'\n')));
        run = cartwheel({QStringLiteral("status"), QStringLiteral("--json")});
        const QJsonObject saves =
            QJsonDocument::fromJson(run.out.value(0).toUtf8()).object().value("saves").toObject();
        QCOMPARE(saves.value("files").toInt(), 2);
        QCOMPARE(saves.value("game").toObject(),
                 (QJsonObject{{"title", "RIVVET64"}, {"code", "NRVE"}}));
        QCOMPARE(QDateTime::fromString(saves.value("lastBackup").toString(), Qt::ISODate), made);
        // A date and time in ISO form takes 19 characters, as in 2026-01-01T00:00:00. Anything
        // longer carries the offset, without which a reader elsewhere would take it for another
        // moment.
        QVERIFY(saves.value("lastBackup").toString().size() > 19); // with its offset

        // Restore: what is there now is backed up first, the backup comes back byte for byte.
        QFile eeprom(Paths::inSupport(QStringLiteral("Rivvet64.eeprom")));
        // The save is damaged by hand, so that the restore has something to replace and its
        // success can be seen in the content.
        QVERIFY(eeprom.open(QIODevice::WriteOnly | QIODevice::Truncate));
        eeprom.write("broken");
        eeprom.close();
        run = cartwheel(
            {QStringLiteral("saves"), QStringLiteral("restore"), QStringLiteral("latest")});
        QCOMPARE(run.code, 0);
        // The sentence goes on with the name of a new backup, made just before the restore. That
        // name is a time and not known here, so only the beginning is compared.
        QVERIFY2(run.out.value(0).startsWith("The saves of RIVVET64 (NRVE) from " + backup +
                                             " were put back. The files they replaced are in "
                                             "Saves backup/"),
                 qPrintable(run.out.join(u'\n')));
        QVERIFY(eeprom.open(QIODevice::ReadOnly));
        QCOMPARE(eeprom.readAll(), QByteArray(2048, 'e'));
        eeprom.close();
        run =
            cartwheel({QStringLiteral("saves"), QStringLiteral("restore"), QStringLiteral("nope")});
        // The command line itself was well formed, so an unknown name gives 1 and not the 2 of a
        // usage error.
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QStringLiteral("There is no backup called \u201Cnope\u201D.\n"));

        // Reset keeps the saves and says where; with --saves-too they go as well.
        run = cartwheel({QStringLiteral("reset"), QStringLiteral("--yes")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{CliTexts::resetDone + " Your saves were kept in " +
                                      Paths::support() + "."});
        QVERIFY(eeprom.exists());
        run = cartwheel({QStringLiteral("reset"), QStringLiteral("--saves-too")});
        // Asking for more to be deleted does not replace the confirmation: without a terminal and
        // without -y the command refuses and the save is still there.
        QCOMPARE(run.code, 2); // no terminal to ask on
        QVERIFY(eeprom.exists());
        run = cartwheel(
            {QStringLiteral("reset"), QStringLiteral("--saves-too"), QStringLiteral("-y")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{CliTexts::resetDone});
        QVERIFY(!eeprom.exists());
        // With --saves-too the backups go as well, and the status below counts from zero again.
        QVERIFY(!QFileInfo::exists(Paths::inSupport(QStringLiteral("Saves backup"))));
        run = cartwheel({QStringLiteral("status")});
        QVERIFY(run.out.contains(QStringLiteral("Saves: 0 files, no backup yet (Cartwheel cannot "
                                                "tell whether Ares keeps them elsewhere)")));
    }

    // An ares whose settings name a saves folder keeps them there: nothing to back up.
    void savesKeptElsewhereByAres() {
        TestHome home;
        makeFakeAres(Paths::inSupport(Paths::aresName));
        // The folder where ares keeps its own settings, not the support folder. The value after
        // "Saves:" is what decides, and the empty "Home:" line has to be passed over.
        const QString settings = home.path() + QStringLiteral("/.local/share/ares/settings.bml");
        QDir().mkpath(QFileInfo(settings).path());
        QFile file(settings);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Paths\n  Home: \n  Saves: /srv/saves/\n");
        file.close();
        Cartwheel cartwheel(home, nullptr);
        const Run run = cartwheel({QStringLiteral("status")});
        QVERIFY2(run.out.contains(QStringLiteral(
                     "Saves: kept by Ares in /srv/saves/, so Cartwheel backs up none")),
                 qPrintable(run.out.join(u'\n')));
        QCOMPARE(
            cartwheel({QStringLiteral("saves")}).out.value(0),
            QStringLiteral("Ares keeps the saves in /srv/saves/, so Cartwheel backs up none."));
    }

    // The Cartwheel that started ares has quit; ares still runs and would overwrite a restore.
    void restoreRefusedWhileAnEmulatorItStartedRuns() {
        TestHome home;
        FakeAresOptions options;
        // The fake writes this save while it runs, and the wait below relies on that. "progress"
        // is the newer state, which a restore of the "older" backup would destroy.
        options.saves = {{QStringLiteral(".eeprom"), "progress"}};
        options.runsUntilEnded = true;
        const FakeAres fake = makeFakeAres(Paths::inSupport(Paths::aresName), options);
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize,
                RomHeader::named("RIVVET64", "NRVE"));
        const QString eeprom = Paths::inSupport(QStringLiteral("Rivvet64.eeprom"));
        // A backup laid out by hand with a time as its name, so the restore has a valid target and
        // can be refused only because of the running emulator.
        const QString older = Paths::inSupport(QStringLiteral("Saves backup/2026-01-01_00-00-00"));
        QDir().mkpath(older);
        QFile backup(older + QStringLiteral("/Rivvet64.eeprom"));
        QVERIFY(backup.open(QIODevice::WriteOnly));
        backup.write("older");
        backup.close();
        Cartwheel player(home, nullptr);
        // The player's process gets its own group, as a shell would give it.
        player.process.setChildProcessModifier([] { ::setpgid(0, 0); });
        player.start({QStringLiteral("play")});
        // Both signs are needed: the emulator runs and can be ended by its id later, and its save
        // is there to be compared.
        WAIT_VERIFY(fake.started() && QFileInfo::exists(eeprom));
        ::kill(pid_t(player.process.processId()), SIGINT); // Cartwheel leaves, ares plays on
        QCOMPARE(player.finish().code, 130);

        Cartwheel cartwheel(home, nullptr);
        const Run run = cartwheel({QStringLiteral("saves"), QStringLiteral("restore"),
                                   QStringLiteral("2026-01-01_00-00-00")});
        ::kill(pid_t(*fake.pid()), SIGTERM);
        // The emulator was stopped before this first check, because a failed QCOMPARE leaves the
        // test at once and would have left the emulator running.
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QStringLiteral("Ares is running. Quit it, then try again.\n"));
        QFile file(eeprom);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("progress"));
    }

    // This test process stands for a window or command that works on the support folder.
    void busyWhileAnotherProcessHoldsTheLock() {
        TestHome home;
        QDir().mkpath(Paths::support());
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        Cartwheel cartwheel(home, nullptr);
        // Kept in an optional so that the lock can be given up in the middle of the test by
        // destroying it.
        std::optional<SupportFolderLock> held = SupportFolderLock::tryTake();
        QVERIFY(*held);

        Run run = cartwheel({QStringLiteral("reset"), QStringLiteral("--yes")});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QStringLiteral("Cartwheel is busy in another window or command. Wait "
                                         "for it to finish, then try again.\n"));
        QVERIFY(QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        // status only reads, so it works while the lock is held and gives the full answer.
        run = cartwheel({QStringLiteral("status")});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.contains(QStringLiteral("Game: stored")));

        // A refused play leaves the settings as they were; one carried out keeps the choice.
        const QString settings = home.path() + QStringLiteral("/.config/Cartwheel/Cartwheel.conf");
        run = cartwheel({QStringLiteral("play"), QStringLiteral("--fullscreen")});
        QCOMPARE(run.code, 1);
        // --fullscreen is saved only once the play has got the lock. Otherwise a command that was
        // refused would still have changed what the next one does.
        QVERIFY(!readFile(settings).contains("fullscreen=true"));

        // Destroying the lock releases it. The same reset then goes through, which shows that the
        // lock alone had stopped it.
        held.reset();
        QCOMPARE(cartwheel({QStringLiteral("reset"), QStringLiteral("--yes")}).code, 0);
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        QCOMPARE(cartwheel({QStringLiteral("status"), QStringLiteral("--fullscreen")}).code, 0);
        QVERIFY(readFile(settings).contains("fullscreen=true"));
    }
};

// Makes a main() with a QCoreApplication and no window system, so these tests run without a
// display. The application object is also what applicationDirPath() and the terminal's notifier
// depend on.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
