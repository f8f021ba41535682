#include "DiskState.h"
#include "FakeAres.h"
#include "FakeServices.h"
#include "RomFixture.h"
#include "TestHome.h"
#include "app/ByteFormat.h"
#include "app/SupportFolderLock.h"
#include "app/Texts.h"
#include "cli/Help.h"
#include "cli/TerminalWording.h"
#include "install/Paths.h"
#include "platform/PlatformFlavor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// One run of the cartwheel program, in the test's home, against the test's fake services.
struct Run {
    int code = -1;
    QStringList out;
    QString err;
};

class Cartwheel {
public:
    Cartwheel(const TestHome& home, const FakeServices* world) {
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("PATH"), QStringLiteral("/nonexistent"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (world) {
            env.insert(QStringLiteral("CARTWHEEL_GITHUB_API"),
                       world->github.url(QString()).adjusted(QUrl::RemovePath).toString());
            env.insert(QStringLiteral("CARTWHEEL_GAME_PAGE"),
                       world->store.url(QStringLiteral("/rivvet64")).toString());
        }
        process.setProcessEnvironment(env);
        process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/cartwheel"));
    }

    void start(const QStringList& arguments) {
        process.setArguments(arguments);
        process.start();
        QVERIFY(process.waitForStarted(5000));
    }

    // Waits with the event loop running, so the fake services in this process can answer.
    Run finish(int ms = 30000) {
        Run run;
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, ms)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.out =
            QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    Run operator()(const QStringList& arguments, int ms = 30000) {
        start(arguments);
        return finish(ms);
    }

    QProcessEnvironment env;
    QProcess process;
};

// The program beside a cartwheel-unzip that waits for a go-ahead before it unpacks, so a test
// can act while an unpack is under way. The program is a hard link (a copy across volumes):
// it looks for its unpacker in its own folder.
struct SlowUnpacker {
    explicit SlowUnpacker(const QString& folder)
        : cartwheel(folder + QStringLiteral("/cartwheel")),
          started(folder + QStringLiteral("/unpack-started")), go(folder + QStringLiteral("/go")) {
        const QString built = QCoreApplication::applicationDirPath();
        QDir().mkpath(folder);
        if (::link(QFile::encodeName(built + QStringLiteral("/cartwheel")).constData(),
                   QFile::encodeName(cartwheel).constData()) != 0)
            QFile::copy(built + QStringLiteral("/cartwheel"), cartwheel);
        const QString unzip = folder + QStringLiteral("/cartwheel-unzip");
        writeFile(unzip, QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\n: > '%1'\n"
                                        "while [ ! -e '%2' ]; do sleep 0.05; done\n"
                                        "exec '%3' \"$@\"\n")
                             .arg(started, go, built + QStringLiteral("/cartwheel-unzip"))
                             .toUtf8());
        QFile::setPermissions(unzip, QFile::permissions(unzip) | QFileDevice::ExeOwner);
    }
    QString cartwheel;
    QString started;
    QString go;
};

bool writeText(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// Where this build looks for an emulator that is already installed, with `fake` standing there.
QString placeExisting(const TestHome& home, const FakeAres& fake) {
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
    explicit PseudoTerminal(int columns = 80) {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        termios modes{};
        if (m_slave < 0 || ::tcgetattr(m_slave, &modes) != 0) return;
        modes.c_lflag &= ~tcflag_t(ECHO);
        modes.c_oflag &= ~tcflag_t(OPOST);
        ::tcsetattr(m_slave, TCSANOW, &modes);
        setColumns(columns);
        // Read as it comes, so a program that writes much never waits for the test.
        m_reader = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        QObject::connect(m_reader.get(), &QSocketNotifier::activated, [this] { drain(); });
    }
    ~PseudoTerminal() {
        m_reader.reset();
        if (m_slave >= 0) ::close(m_slave);
        if (m_master >= 0) ::close(m_master);
    }
    bool ready() const { return m_slave >= 0; }
    // Makes it the given standard streams (0, 1, 2) of what `process` starts.
    void attach(QProcess& process, const QList<int>& streams = {STDIN_FILENO}) const {
        const int slave = m_slave;
        process.setChildProcessModifier([slave, streams] {
            for (const int stream : streams)
                ::dup2(slave, stream);
        });
    }
    void setColumns(int columns) {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = static_cast<unsigned short>(columns);
        ::ioctl(m_master, TIOCSWINSZ, &size);
    }
    // Lines as typed, each ended by Return; "^D" is the end-of-input key on an empty line.
    bool type(const QStringList& lines) const {
        QByteArray keys;
        for (const QString& line : lines)
            keys += line == QStringLiteral("^D") ? QByteArray("\x04") : line.toUtf8() + '\n';
        return ::write(m_master, keys.constData(), size_t(keys.size())) == keys.size();
    }
    // Everything the program wrote to it so far.
    QString written() {
        drain();
        return QString::fromUtf8(m_written);
    }

private:
    void drain() {
        char buffer[4096];
        for (ssize_t n; (n = ::read(m_master, buffer, sizeof buffer)) > 0;)
            m_written.append(buffer, n);
    }

    int m_master = -1;
    int m_slave = -1;
    std::unique_ptr<QSocketNotifier> m_reader;
    QByteArray m_written;
};

// True when `text` holds no control character but tab and line feed.
bool printable(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n') || (u >= 0x7F && u <= 0x9F)) return false;
    }
    return true;
}

const QStringList kFirstRun{QStringLiteral("Getting Ares"), QStringLiteral("Getting the game"),
                            QStringLiteral("Starting"), QStringLiteral("Playing...")};

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    // Usage errors: two lines on standard error, exit 2. Help and version: standard output.
    void usageHelpAndVersion_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("firstErr");
        QTest::addColumn<QString>("firstOut");
        const QString general = QStringLiteral("Usage: cartwheel [COMMAND] [OPTIONS]");
        const QString play =
            QStringLiteral("Usage: cartwheel play [ROM] [--use-existing | --download] [OPTIONS]");
        const auto row = [](const char* name, const QString& line, int code, const QString& err,
                            const QString& out = QString()) {
            QTest::newRow(name) << line.split(u' ', Qt::SkipEmptyParts) << code << err << out;
        };
        row("misspelt command", "paly", 2,
            R"(cartwheel: unknown command "paly" (did you mean "play"?))");
        row("unknown command", "frobnicate", 2, R"(cartwheel: unknown command "frobnicate")");
        row("begun command", "stat", 2,
            R"(cartwheel: unknown command "stat" (did you mean "status"?))");
        row("unknown option", "status --frob", 2, R"(cartwheel: unknown option "--frob")");
        row("misspelt option", "play --fulscreen", 2,
            R"(cartwheel: unknown option "--fulscreen" (did you mean "--fullscreen"?))");
        row("value for a flag", "status --json=1", 2, "cartwheel: --json takes no value");
        row("option of another command", "play --yes", 2, "cartwheel: --yes goes with reset");
        row("--json elsewhere", "update --json", 2, "cartwheel: --json goes with status");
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
        QCOMPARE(err.value(0), firstErr);
        QCOMPARE(run.out.value(0), firstOut);
        if (code == 2) {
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
              QStringLiteral("status")}) {
            const Run run = cartwheel({QStringLiteral("help"), command});
            QCOMPARE(run.code, 0);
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
                                  "reset", "status", "help"})
            QTest::newRow(*topic ? topic : "general") << QString::fromLatin1(topic);
        QTest::newRow("man page") << QStringLiteral("man");
    }
    void helpFitsAnEightyColumnTerminal() {
        QFETCH(QString, topic);
        QString text = CliHelp::text(topic);
        if (topic == QStringLiteral("man")) {
            QProcess man;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
            env.remove(QStringLiteral("MAN_KEEP_FORMATTING"));
            man.setProcessEnvironment(env);
            man.start(QStringLiteral("man"), {QStringLiteral("-l"), CARTWHEEL_MAN_PAGE});
            if (!man.waitForStarted()) QSKIP("man is not installed");
            QVERIFY(man.waitForFinished(30000));
            QCOMPARE(man.exitCode(), 0);
            text = QString::fromUtf8(man.readAllStandardOutput());
            QVERIFY(text.contains(QStringLiteral("SYNOPSIS")));
        }
        int widest = 0;
        for (const QString& line : text.split(u'\n')) {
            widest = std::max(widest, int(line.size()));
            QVERIFY2(line.size() <= 79,
                     qPrintable(QStringLiteral("%1 columns: %2").arg(line.size()).arg(line)));
        }
        QVERIFY(widest > 40); // the text was there
    }

    // The kinds of emulator `status --json` tells apart, and exactly its keys.
    void statusJson() {
        TestHome home;
        Cartwheel cartwheel(home, nullptr);
        const auto status = [&] {
            const Run run = cartwheel({QStringLiteral("status"), QStringLiteral("--json")});
            [&] {
                QCOMPARE(run.code, 0);
                QCOMPARE(run.out.size(), 1);
            }();
            return QJsonDocument::fromJson(run.out.value(0).toUtf8()).object();
        };
        QJsonObject report = status();
        QCOMPARE(report.keys(),
                 (QStringList{"emulator", "fullscreen", "gameStored", "supportFolder"}));
        QCOMPARE(report.value("supportFolder").toString(), Paths::support());
        QCOMPARE(report.value("gameStored"), QJsonValue(false));
        QCOMPARE(report.value("fullscreen"), QJsonValue(false));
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
        cartwheel.env.insert(QStringLiteral("PATH"), bin);
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        emulator = status().value("emulator").toObject();
        QCOMPARE(emulator.value("kind").toString(), QStringLiteral("found"));
        QCOMPARE(emulator.value("path").toString(), program.fileName());

        // Only what can be started is taken: an executable file here.
        const QString own = home.path() + QStringLiteral("/Apps/ares");
        QDir().mkpath(home.path() + QStringLiteral("/Apps"));
        QVERIFY(QFile::copy(program.fileName(), own));
        QCOMPARE(cartwheel({QStringLiteral("use-ares"), own, QStringLiteral("--fullscreen")}).code,
                 0);
        report = status();
        emulator = report.value("emulator").toObject();
        QCOMPARE(emulator.value("kind").toString(), QStringLiteral("chosen"));
        QCOMPARE(emulator.value("path").toString(), own);
        QVERIFY(emulator.value("version").isNull());
        QCOMPARE(report.value("fullscreen"), QJsonValue(true));
    }

    void firstPlayThenStatus() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        Cartwheel cartwheel(home, &world);
        Run run = cartwheel({QStringLiteral("play"), QStringLiteral("--fullscreen")});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, kFirstRun);
        QCOMPARE(world.recordedArguments().value(2), QStringLiteral("--fullscreen"));

        run = cartwheel({QStringLiteral("status")});
        QCOMPARE(run.code, 0);
        const QString status = run.out.join(u'\n');
        QVERIFY2(status.contains(QStringLiteral("Version: v146")), qPrintable(status));
        QVERIFY(status.contains(QStringLiteral("Game: stored")));
        QVERIFY(status.contains(QStringLiteral("Fullscreen: on")));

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
        makeFakeAres(support + QStringLiteral("/Ares-old"));
        makeFakeAres(support + QStringLiteral("/Ares-new"));
        QVERIFY(writeText(support + QStringLiteral("/Ares-old/.ares-version.txt"), "v145"));
        QVERIFY(writeText(support + QStringLiteral("/Ares-new/.ares-version.txt"), "v146"));
        QVERIFY(writeText(support + QStringLiteral("/ares-version.txt"), "v145"));
        Cartwheel cartwheel(home, nullptr);
        const Run run = cartwheel({QStringLiteral("status")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.value(1),
                 QStringLiteral("Emulator: ") + support + QStringLiteral("/Ares/ares.app"));
        QCOMPARE(run.out.value(2), QStringLiteral("Version: v145"));
        QCOMPARE(QDir(support).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"Ares", "ares-version.txt"}));
    }

    void failedRunExitsWithOne() {
        TestHome home;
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
        QCOMPARE(run.err.count(QStringLiteral("cannot open display")), 2); // message and details
    }

    void playARomOfYourOwn() {
        TestHome home;
        const FakeAres fake =
            makeFakeAres(Paths::inSupport(Paths::aresName), {.sleepSeconds = 3.2});
        const QString rom = home.path() + QStringLiteral("/-odd name.v64");
        makeRom(rom, 8'000'000, RomHeader::v64); // passes the lenient check only
        Cartwheel cartwheel(home, nullptr);
        Run run = cartwheel(
            {QStringLiteral("play"), QStringLiteral("--no-fullscreen"), QStringLiteral("--"), rom});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, (QStringList{QStringLiteral("Starting"), QStringLiteral("Playing...")}));
        QCOMPARE(fake.recordedArguments(),
                 (QStringList{QStringLiteral("--system"), QStringLiteral("Nintendo 64"), rom}));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        run = cartwheel({QStringLiteral("status")});
        QVERIFY(run.out.contains(QStringLiteral("Fullscreen: off")));

        const QString text = home.path() + QStringLiteral("/notes.z64");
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
        FakeServices world(home.path() + QStringLiteral("/world"));
        const FakeAres own =
            makeFakeAres(home.path() + QStringLiteral("/Applications"), {.sleepSeconds = 3.2});
        const QString existing = placeExisting(home, own);
        Cartwheel cartwheel(home, &world);
        Run run = cartwheel({QStringLiteral("status")});
        QVERIFY(run.out.contains(
            QStringLiteral("Emulator: none (found %1; cartwheel play --use-existing uses it)")
                .arg(existing)));
        run = cartwheel({QStringLiteral("play")});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(Texts::externalOfferTitle));
        QVERIFY(run.err.contains(
            QStringLiteral("Found %1. Use it instead of downloading about 80 MB?").arg(existing)));
        QVERIFY(run.err.contains(QStringLiteral("--use-existing")));
        QVERIFY(run.err.contains(QStringLiteral("--download")));
        QCOMPARE(world.githubRequests(), 0);

        run = cartwheel({QStringLiteral("play"), QStringLiteral("--download")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, kFirstRun);

        QDir(Paths::inSupport(Paths::aresName)).removeRecursively();
        run = cartwheel({QStringLiteral("play"), QStringLiteral("--use-existing")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, (QStringList{QStringLiteral("Starting"), QStringLiteral("Playing...")}));
        QVERIFY(own.ran());
    }

    // The found-emulator question on a terminal: an answer it does not know is asked again;
    // "c", the end of input and a third unknown answer cancel, and say so.
    void offerQuestionOnATerminal_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("prompts");
        QTest::addColumn<bool>("downloads");
        QTest::newRow("c") << QStringList{"c"} << 1 << false;
        QTest::newRow("Cancel") << QStringList{"Cancel"} << 1 << false;
        QTest::newRow("end of input") << QStringList{"^D"} << 1 << false;
        QTest::newRow("empty, then end of input") << QStringList{"", "^D"} << 2 << false;
        QTest::newRow("three unknown answers") << QStringList{"x", "", "yes"} << 3 << false;
        QTest::newRow("unknown, then d") << QStringList{"x", "", "D"} << 3 << true;
    }
    void offerQuestionOnATerminal() {
        QFETCH(QStringList, typed);
        QFETCH(int, prompts);
        QFETCH(bool, downloads);
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        placeExisting(home, makeFakeAres(home.path() + QStringLiteral("/Applications")));
        PseudoTerminal terminal;
        QVERIFY(terminal.ready());
        Cartwheel cartwheel(home, &world);
        terminal.attach(cartwheel.process);
        QVERIFY(terminal.type(typed));
        const Run run = cartwheel({QStringLiteral("play")});
        const QString prompt = QStringLiteral("[u] Use that one, [d] Download Ares, [c] Cancel: ");
        QCOMPARE(run.err.count(prompt), prompts);
        QCOMPARE(run.err.count(Texts::externalOfferTitle), 1);
        if (downloads) {
            QCOMPARE(run.code, 0);
            QCOMPARE(run.out, kFirstRun);
            QVERIFY(!run.err.contains(Texts::flowCancelled));
        } else {
            QCOMPARE(run.code, 1);
            QVERIFY2(run.err.endsWith(QStringLiteral("Cancelled. Nothing was changed.\n")),
                     qPrintable(run.err));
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
        QTest::newRow("anything else") << Texts::flowCancelled << Texts::flowCancelled;
    }
    void terminalWording() {
        QFETCH(QString, window);
        QFETCH(QString, terminal);
        QCOMPARE(TerminalWording::of(window), terminal);
    }

    // The reset question on a terminal, declined and then accepted.
    void resetQuestionOnATerminal() {
        TestHome home;
        QDir().mkpath(Paths::support());
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        for (const bool yes : {false, true}) {
            PseudoTerminal terminal;
            QVERIFY(terminal.ready());
            Cartwheel cartwheel(home, nullptr);
            terminal.attach(cartwheel.process);
            QVERIFY(terminal.type({yes ? QStringLiteral("y") : QString()}));
            const Run run = cartwheel({QStringLiteral("reset")});
            QVERIFY2(run.err.startsWith(QStringLiteral(
                         "Reset everything?\nThis deletes the downloaded Ares emulator and the "
                         "game. The next 'cartwheel play' downloads them again.\nDelete? [y/N] ")),
                     qPrintable(run.err));
            QCOMPARE(run.code, yes ? 0 : 1);
            QCOMPARE(QFileInfo::exists(Paths::inSupport(Paths::gameFileName)), !yes);
            if (!yes) QVERIFY(run.err.endsWith(QStringLiteral("Nothing was deleted.\n")));
        }
    }

    // A stored game that fails its check: the terminal tells what to type to get it again.
    void damagedGameSaysWhatToType() {
        TestHome home;
        makeFakeAres(Paths::inSupport(Paths::aresName));
        makeRom(Paths::inSupport(Paths::gameFileName), 100);
        Cartwheel cartwheel(home, nullptr);
        const Run run = cartwheel({QStringLiteral("play")});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QStringLiteral("The saved game file was damaged, so it was deleted. Run "
                                         "'cartwheel play' to download it again.\n"));
    }

    void linuxReleasesRepository() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        Cartwheel cartwheel(home, &world);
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
        }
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
        const auto requests = world.github.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).target, QByteArray("/repos/someone/ares-builds/releases/latest"));
        QCOMPARE(requests.at(1).target, QByteArray("/repos/env/ares/releases/latest"));
    }

    // On a dumb terminal progress comes as plain lines; each follows the stage it belongs to.
    void dumbTerminalKeepsProgressInOrder() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        PseudoTerminal terminal;
        QVERIFY(terminal.ready());
        Cartwheel cartwheel(home, &world);
        cartwheel.env.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
        cartwheel.process.setProcessEnvironment(cartwheel.env);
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
        FakeServices world(home.path() + QStringLiteral("/world"));
        world.archiveDelayMs = 100;
        PseudoTerminal terminal(80);
        QVERIFY(terminal.ready());
        Cartwheel cartwheel(home, &world);
        cartwheel.env.insert(QStringLiteral("TERM"), QStringLiteral("xterm"));
        cartwheel.process.setProcessEnvironment(cartwheel.env);
        terminal.attach(cartwheel.process, {STDERR_FILENO});
        cartwheel.start({QStringLiteral("play")});
        // A bar with the speed: more than 40 columns.
        QVERIFY(QTest::qWaitFor([&] { return terminal.written().contains(QStringLiteral("KB/s")); },
                                20000));
        terminal.setColumns(40);
        ::kill(pid_t(cartwheel.process.processId()), SIGWINCH);
        const QString redraw = QStringLiteral("\033[1A\r\033[J");
        QVERIFY(QTest::qWaitFor([&] { return terminal.written().contains(redraw); }, 20000));
        const Run run = cartwheel.finish();
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, kFirstRun);
        // From there on no drawn line is wider than the new width allows.
        const QString after = terminal.written().section(redraw, 1);
        for (const QString& drawn : after.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
            QString shown = drawn;
            shown.remove(QStringLiteral("\033[K")).remove(QStringLiteral("\033[J"));
            QVERIFY2(shown.size() < 40, qPrintable(shown));
        }
    }

    void interruptCancelsTheDownload() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        world.archiveDelayMs = 300;
        Cartwheel cartwheel(home, &world);
        cartwheel.start({QStringLiteral("play")});
        QVERIFY(QTest::qWaitFor([&] { return cartwheel.process.canReadLine(); }, 10000));
        ::kill(pid_t(cartwheel.process.processId()), SIGINT);
        const Run run = cartwheel.finish();
        QCOMPARE(run.code, 130);
        QCOMPARE(run.out, (QStringList{QStringLiteral("Getting Ares"),
                                       QStringLiteral("Cancelled. Nothing was changed.")}));
        QVERIFY(
            QDir(Paths::support()).entryList({QStringLiteral("download-*")}, QDir::Dirs).isEmpty());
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
        program.write(QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\necho $$ > '%1'\nsleep 1.5\n"
                                     "echo 'late line' >&2\n: > '%2'\n")
                          .arg(pidFile, doneFile)
                          .toUtf8());
        program.close();
        program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);

        // Like a terminal: Ctrl-C goes to the whole foreground process group.
        Cartwheel cartwheel(home, nullptr);
        cartwheel.process.setChildProcessModifier([] { ::setpgid(0, 0); });
        cartwheel.start({QStringLiteral("play")});
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(pidFile); }, 10000));
        ::kill(-pid_t(cartwheel.process.processId()), SIGINT);
        const Run run = cartwheel.finish(3000);
        QCOMPARE(run.code, 130);
        QCOMPARE(run.out, (QStringList{QStringLiteral("Starting"), QStringLiteral("Playing...")}));
        // It outlives us, also past its write into the pipe we no longer read.
        QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(doneFile); }, 5000));
    }

    // use-ares keeps only what the launcher can start; anything else would hide our own copy
    // behind a failure on every press.
    void useAresAcceptsOnlyWhatCanStart_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a bundle") << "bundle" << true;
        QTest::newRow("a bundle without its program") << "empty bundle" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a text file") << "text" << false;
        QTest::newRow("nothing") << "nothing" << false;
#ifndef Q_OS_MACOS
        QTest::newRow("a program") << "program" << true;
#endif
    }
    void useAresAcceptsOnlyWhatCanStart() {
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        TestHome home;
        const FakeAres ours = makeFakeAres(Paths::inSupport(Paths::aresName));
        QString path = home.path() + QStringLiteral("/Apps/ares.app");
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
        }

        Cartwheel cartwheel(home, nullptr);
        Run run = cartwheel({QStringLiteral("use-ares"), QStringLiteral("--details"), path});
        QCOMPARE(run.code, accepted ? 0 : 1);
        run.err.replace(path, QStringLiteral("{path}"));
        if (accepted) {
            QCOMPARE(run.err, QString());
        } else {
            QVERIFY2(run.err.startsWith(
                         QStringLiteral("{path} is not an application that Cartwheel can start.\n"
                                        "Could not find the program inside ares.app.\n")),
                     qPrintable(run.err));
        }
        run = cartwheel({QStringLiteral("status")});
        QCOMPARE(run.out.value(1), accepted
                                       ? QStringLiteral("Emulator: %1 (your own copy)").arg(path)
                                       : QStringLiteral("Emulator: %1").arg(ours.bundle));
    }

    // A signal counts only while it can still stop the work: after the download the unpack and
    // the swap run to their end, and then the update has succeeded.
    void interruptDuringAnUpdate_data() {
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
        FakeServices world(home.path() + QStringLiteral("/world"));
        if (!duringUnpack) world.archiveDelayMs = 300;
        const SlowUnpacker unpacker(home.path() + QStringLiteral("/bin"));
        Cartwheel cartwheel(home, &world);
        cartwheel.process.setProgram(unpacker.cartwheel);

        cartwheel.start({QStringLiteral("update")});
        if (duringUnpack)
            QVERIFY(QTest::qWaitFor([&] { return QFileInfo::exists(unpacker.started); }, 20000));
        else
            QVERIFY(QTest::qWaitFor([&] { return cartwheel.process.canReadLine(); }, 10000));
        ::kill(pid_t(cartwheel.process.processId()), SIGINT);
        // Nothing shows that the signal was taken; give the event loop a moment before the
        // unpack may end.
        QTest::qWait(500);
        QVERIFY(writeFile(unpacker.go, QByteArray()));
        const Run run = cartwheel.finish();
        QCOMPARE(run.out, (QStringList{QStringLiteral("Getting Ares"), outcome}));
        QCOMPARE(run.code, code);
        QCOMPARE(QFileInfo::exists(Paths::inSupport(Paths::aresName)), duringUnpack);
    }

    // A hostile release list: its tag and asset names reach the terminal only as plain text.
    void serverTextIsPrintedWithoutControls() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        static constexpr char16_t rawTag[] = u"v147\x1b[2J\x1b]0;owned\x07\u009b1m\0end";
        const QString tag = QString::fromUtf16(rawTag, std::size(rawTag) - 1);
        const QString asset = QStringLiteral("evil\r\x1b[31m.zip");
        // The release list this build asks for, and an asset it takes.
        const QString repository = Platform::macWords
                                       ? QStringLiteral("ares-emulator/ares")
                                       : QStringLiteral("pkgforge-dev/ares-emu-appimage");
        const QString goodAsset = Platform::macWords ? QStringLiteral("ares-macos-universal.zip")
                                                     : world.appImageAssetName();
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
        const QString shownTag = "v147" + r + "[2J" + r + "]0;owned" + r + r + "1m" + r + "end";

        Run run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{Texts::updateOfferMessage(shownTag, false)});

        withAsset = false;
        run = cartwheel({QStringLiteral("check-update"), QStringLiteral("--details")});
        QCOMPARE(run.code, 1);
        QVERIFY2(printable(run.err), qPrintable(run.err));
        QVERIFY2(
            run.err.contains(QStringLiteral("The latest Ares release (%1) has no ").arg(shownTag)),
            qPrintable(run.err));
        QVERIFY(run.err.contains("evil" + r + r + "[31m.zip"));
    }

    void gameFileUpdatesAresAndReset() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        Cartwheel cartwheel(home, &world);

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

        const QString own = makeFakeAres(home.path() + QStringLiteral("/Apps")).bundle;
        run = cartwheel({QStringLiteral("use-ares"), own});
        QCOMPARE(run.code, 0);
        run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.out, QStringList{QStringLiteral(
                              "You are using your own copy of Ares, so update it yourself.")});
        QCOMPARE(
            cartwheel({QStringLiteral("use-ares"), home.path() + QStringLiteral("/none")}).code, 1);

        run = cartwheel({QStringLiteral("reset")}); // no terminal to ask on: refused
        QCOMPARE(run.code, 2);
        QVERIFY(QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        run = cartwheel({QStringLiteral("reset"), QStringLiteral("--yes")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{QStringLiteral("Everything was deleted. The next 'cartwheel "
                                                     "play' downloads it again.")});
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        QVERIFY(QFileInfo::exists(own));
    }

    // This test process stands for a window or command that works on the support folder.
    void busyWhileAnotherProcessHoldsTheLock() {
        TestHome home;
        QDir().mkpath(Paths::support());
        makeRom(Paths::inSupport(Paths::gameFileName), kGoodRomSize);
        Cartwheel cartwheel(home, nullptr);
        std::optional<SupportFolderLock> held = SupportFolderLock::tryTake();
        QVERIFY(*held);

        Run run = cartwheel({QStringLiteral("reset"), QStringLiteral("--yes")});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.err, QStringLiteral("Cartwheel is busy in another window or command. Wait "
                                         "for it to finish, then try again.\n"));
        QVERIFY(QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        run = cartwheel({QStringLiteral("status")});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.contains(QStringLiteral("Game: stored")));

        held.reset();
        QCOMPARE(cartwheel({QStringLiteral("reset"), QStringLiteral("--yes")}).code, 0);
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
