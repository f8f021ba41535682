#include "FakeAres.h"
#include "FakeServices.h"
#include "RomFixture.h"
#include "TestHome.h"
#include "install/Paths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>
#include <csignal>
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

    void usageHelpAndVersion() {
        TestHome home;
        Cartwheel cartwheel(home, nullptr);
        Run run = cartwheel({QStringLiteral("frobnicate")});
        QCOMPARE(run.code, 2);
        QVERIFY(run.err.contains(QStringLiteral("Unknown command frobnicate.")));
        run = cartwheel({QStringLiteral("play"), QStringLiteral("--yes")});
        QCOMPARE(run.code, 2);
        run = cartwheel({QStringLiteral("add-game")});
        QCOMPARE(run.code, 2);
        run = cartwheel({QStringLiteral("--help")});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.join(u'\n').contains(QStringLiteral("check-update")));
        run = cartwheel({QStringLiteral("--version")});
        QCOMPARE(run.code, 0);
        QVERIFY(run.out.value(0).startsWith(QStringLiteral("Cartwheel ")));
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
        QVERIFY(run.err.contains(QStringLiteral("If macOS blocked it")));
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
        Cartwheel cartwheel(home, &world);
        Run run = cartwheel({QStringLiteral("play")});
        QCOMPARE(run.code, 1);
        QVERIFY(run.err.contains(QStringLiteral("Ares is already on this Mac")));
        QVERIFY(
            run.err.contains(QStringLiteral("Found %1. Use it instead of downloading about 80 MB?")
                                 .arg(own.bundle)));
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

    // A hostile release list: its tag and asset names reach the terminal only as plain text.
    void serverTextIsPrintedWithoutControls() {
        TestHome home;
        FakeServices world(home.path() + QStringLiteral("/world"));
        static constexpr char16_t rawTag[] = u"v147\x1b[2J\x1b]0;owned\x07\u009b1m\0end";
        const QString tag = QString::fromUtf16(rawTag, std::size(rawTag) - 1);
        const QString asset = QStringLiteral("evil\r\x1b[31m.zip");
        bool withAsset = true;
        world.github.on(
            "GET", QStringLiteral("/repos/ares-emulator/ares/releases/latest"),
            [&](const FakeServer::Request&) {
                QJsonArray assets;
                const QString name = withAsset ? QStringLiteral("ares-macos-universal.zip") : asset;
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
        QCOMPARE(run.out, QStringList{QStringLiteral("Version %1 can be downloaded. Your current "
                                                     "copy is kept until the new one works.")
                                          .arg(shownTag)});

        withAsset = false;
        run = cartwheel({QStringLiteral("check-update"), QStringLiteral("--details")});
        QCOMPARE(run.code, 1);
        QVERIFY2(printable(run.err), qPrintable(run.err));
        QVERIFY(run.err.contains(
            QStringLiteral("The latest Ares release (%1) has no macOS download.").arg(shownTag)));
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
                 QStringList{QStringLiteral("Game file added. Press the button to play.")});

        run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out, QStringList{QStringLiteral("Version v146 can be downloaded. Your current "
                                                     "copy is kept until the new one works.")});
        run = cartwheel({QStringLiteral("update")});
        QCOMPARE(run.code, 0);
        QCOMPARE(run.out.value(0), QStringLiteral("Getting Ares"));
        QVERIFY(run.out.value(1).startsWith(QStringLiteral("Ares v146 is installed.")));
        run = cartwheel({QStringLiteral("check-update")});
        QCOMPARE(run.out, QStringList{QStringLiteral("Ares v146 is the newest version.")});

        const QString own = home.path() + QStringLiteral("/Apps/ares.app");
        QDir().mkpath(own);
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
        QCOMPARE(run.out, QStringList{QStringLiteral(
                              "Everything was deleted. The next click downloads it again.")});
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        QVERIFY(QFileInfo::exists(own));
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
