/*
 * Launches small programs made by makeFakeAres() and checks what the launcher passes to them and
 * reports back about them. The options given to makeFakeAres() set how a program behaves: what it
 * writes to standard error, how it ends, and whether it runs until the test calls end(). A Reports
 * object supplies the callback and collects the results, and waitForOneReport() returns only when
 * no further result can arrive, so a duplicate is caught. Launches that must fail are expected to
 * throw and to leave the Reports empty. Launcher(false) is given an app bundle here,
 * Launcher(true) the program file itself.
 */
#include "errors/AppError.h"
#include "launch/Launcher.h"
#include "platform/PlatformError.h"
#include "support/FakeAres.h"
#include "support/Patience.h"
#include "support/TestHome.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>

using Plist = FakeAresOptions::Plist;
using Program = FakeAresOptions::Program;

namespace {

// The same message is expected whether the bundle is absent, the named program is missing or the
// file may not be executed.
const QString kNotFound = QStringLiteral("Could not find the program inside ares.app.");

// Every result one launch reported, so a second report shows up as a second entry.
struct Reports {
    QList<LaunchResult> results;
    // The callback points back to this object, so a Reports must stay in place until released() is
    // true. Every copy of the callback also copies the holder, which is how released() can count
    // the copies still around.
    Launcher::ExitCallback callback() {
        return [this, holder = m_holder](const LaunchResult& result) { results.append(result); };
    }
    // The launcher has let go of every copy of the callback: no report can come any more.
    bool released() const { return m_holder.use_count() == 1; }

private:
    // The number itself is not used, only its use count: 1 for this member plus one for each live
    // copy of the callback.
    std::shared_ptr<int> m_holder = std::make_shared<int>();
};

// Waits for the first report, then until no second one can come.
bool waitForOneReport(Reports& reports) {
    // The report has to come first: released() is also true before any callback has been handed
    // out, so on its own it would prove nothing.
    if (!waitUntil([&] { return !reports.results.isEmpty(); }, "the launch's report")) return false;
    if (!waitUntil([&] { return reports.released(); }, "the launcher to let go of the callback"))
        return false;
    // Now the count is final. Two reports for one launch make this false, just as a time-out does.
    return reports.results.size() == 1;
}

// Signal 0 delivers nothing and only checks that the process can be signalled. Zero and negative
// ids would address process groups, hence the check before it. A process that has ended but was
// not yet reaped still counts as alive, so the tests look at finished() as well.
bool isAlive(qint64 pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// Counting numbers with commas, so that lost or reordered pieces change the text. For size 5 the
// loop stops at "0,1,2," and the cut leaves "0,1,2".
QByteArray patternBytes(int size) {
    QByteArray bytes;
    for (int i = 0; bytes.size() < size; ++i)
        bytes += QByteArray::number(i) + ',';
    return bytes.left(size);
}

} // namespace

class TestLauncher : public QObject {
    Q_OBJECT

    std::optional<TestHome> m_home;
    // Filled by init() and emptied by cleanup() around each row. A _data function runs before
    // init(), so it must not use this folder.
    std::optional<QTemporaryDir> m_dir;
    // None of these tests writes this file: the launcher is only expected to hand the path on.
    QString rom() const { return m_dir->filePath(QStringLiteral("game.z64")); }

private slots:
    void initTestCase() { useTestApplicationNames(); }
    void init() {
        m_home.emplace();
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() {
        m_dir.reset();
        m_home.reset();
    }

    void passesTheCommandLine_data() {
        QTest::addColumn<QString>("romName");
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<QStringList>("expected");
        // "@ROM" marks where the path goes, since the temporary folder does not exist yet when the
        // rows are built.
        QTest::newRow("windowed") << "game.z64" << false
                                  << QStringList{"--system", "Nintendo 64", "@ROM"};
        QTest::newRow("fullscreen")
            << "game.z64" << true << QStringList{"--system", "Nintendo 64", "--fullscreen", "@ROM"};
        QTest::newRow("path with spaces") << "My Games/Rivvet 64 (v1.0).z64" << false
                                          << QStringList{"--system", "Nintendo 64", "@ROM"};
    }
    void passesTheCommandLine() {
        QFETCH(QString, romName);
        QFETCH(bool, fullscreen);
        QFETCH(QStringList, expected);
        const QString romPath = m_dir->filePath(romName);
        // The marker must be the last entry: ["--system", "Nintendo 64", "@ROM"] becomes the same
        // list ending in the real path.
        expected.replace(expected.size() - 1, romPath);
        const FakeAres fake = makeFakeAres(m_dir->path());

        Launcher launcher(false);
        Reports reports;
        launcher.launch(fake.bundle, romPath, fullscreen, reports.callback());
        QVERIFY(waitForOneReport(reports));
        QCOMPARE(reports.results.front().status, 0);
        // Comparing the whole list checks order and number too, so a path with spaces that was
        // split into several arguments would fail.
        QCOMPARE(fake.recordedArguments(), expected);
    }

    void findsTheProgramThroughInfoPlist_data() {
        QTest::addColumn<Plist>("plist");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("runs");
        QTest::newRow("xml names ares") << Plist::Xml << "ares" << true;
        // The file on disk is called "ares-n64", so only the name in Info.plist can lead to it.
        QTest::newRow("xml names another file") << Plist::Xml << "ares-n64" << true;
        QTest::newRow("binary names another file") << Plist::Binary << "ares-n64" << true;
        // Without a usable name in Info.plist, the launcher falls back to "ares". This row and the
        // next two have such a file and run; the one after them has only "ares-n64", so the
        // fallback finds nothing.
        QTest::newRow("no Info.plist") << Plist::None << "ares" << true;
        QTest::newRow("empty name") << Plist::Empty << "ares" << true;
        QTest::newRow("name not text") << Plist::NotText << "ares" << true;
        QTest::newRow("no Info.plist, no ares") << Plist::None << "ares-n64" << false;
        // "ares" exists, but the named program does not: no fallback.
        QTest::newRow("names a missing file") << Plist::NamesMissing << "ares" << false;
    }
    void findsTheProgramThroughInfoPlist() {
        QFETCH(Plist, plist);
        QFETCH(QString, fileName);
        QFETCH(bool, runs);
        const FakeAres fake =
            makeFakeAres(m_dir->path(), {.plist = plist, .executableName = fileName});

        Launcher launcher(false);
        Reports reports;
        if (runs) {
            launcher.launch(fake.bundle, rom(), false, reports.callback());
            QVERIFY(waitForOneReport(reports));
            QVERIFY(fake.ran());
            return;
        }
        try {
            launcher.launch(fake.bundle, rom(), false, reports.callback());
            QFAIL("launch did not throw");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), kNotFound);
            // The details name the bundle that was asked for, not the program missing inside it.
            QCOMPARE(error.details(), fake.bundle);
        }
        WAIT_VERIFY(reports.released()); // a started program would keep it until its end
        QVERIFY(!fake.ran());
        QVERIFY(reports.results.isEmpty());
    }

    void refusesMissingOrNonExecutablePrograms_data() {
        QTest::addColumn<bool>("bundleExists");
        QTest::newRow("no bundle") << false;
        QTest::newRow("program not executable") << true;
    }
    void refusesMissingOrNonExecutablePrograms() {
        QFETCH(bool, bundleExists);
        // The folder "nowhere" is never created, so the bundle is missing altogether.
        QString bundle = m_dir->filePath(QStringLiteral("nowhere/ares.app"));
        if (bundleExists)
            bundle = makeFakeAres(m_dir->path(), {.program = Program::NotExecutable}).bundle;

        Launcher launcher(false);
        Reports reports;
        try {
            launcher.launch(bundle, rom(), false, reports.callback());
            QFAIL("launch did not throw");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), kNotFound);
            QCOMPARE(error.details(), bundle);
        }
        // A refusal is told once, by the exception, and must not reach the callback as well.
        QVERIFY(reports.results.isEmpty());
    }

    // Distributions install the emulator as a plain program; it gets the same command line.
    void runsAProgramGivenDirectly() {
        const FakeAres fake = makeFakeAres(m_dir->path(), {.stderrBytes = "hi", .exitStatus = 2});
        Launcher launcher(true);
        Reports reports;
        // Passes the program file where the other tests pass the bundle, so no Info.plist is
        // involved.
        launcher.launch(fake.program, rom(), true, reports.callback());
        QVERIFY(waitForOneReport(reports));
        QCOMPARE(reports.results.front().status, 2);
        QCOMPARE(reports.results.front().errorText, QStringLiteral("hi"));
        QCOMPARE(fake.recordedArguments(),
                 (QStringList{"--system", "Nintendo 64", "--fullscreen", rom()}));
    }

    void refusesAPlainFileGivenDirectly() {
        const FakeAres fake = makeFakeAres(m_dir->path(), {.program = Program::NotExecutable});
        Launcher launcher(true);
        Reports reports;
        // Only the exception's type is checked here, not its message.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 launcher.launch(fake.program, rom(), false, reports.callback()));
        WAIT_VERIFY(reports.released()); // a started program would keep it until its end
        QVERIFY(!fake.ran());
        QVERIFY(reports.results.isEmpty());
    }

    void keepsTheStartOfStandardError_data() {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("runsOn"); // after writing, until the test ends it
        QTest::addColumn<QString>("expected");
        const QByteArray pattern = patternBytes(10000);
        // The first 8192 bytes are kept and the other 1808 dropped. The program is still running
        // when all 10000 are written, so a report sent as soon as the kept part is full would be
        // caught.
        QTest::newRow("10000 bytes") << pattern << true << QString::fromLatin1(pattern.left(8192));
        // Byte 8192 is the first of the two bytes of "é".
        const QByteArray cut = QByteArray(8191, 'a') + QByteArray("\xc3\xa9").repeated(1000);
        // 8191 letters plus the lone first byte of "é" make 8192 bytes. That half character
        // decodes to one replacement character, so the text is 8192 characters long.
        QTest::newRow("character cut at 8192")
            << cut << true << QString(8191, u'a') + QChar(QChar::ReplacementCharacter);
        // Far more than a pipe holds: only finishes if the pipe keeps being drained.
        const QByteArray big = patternBytes(2 * 1024 * 1024);
        // If reading stopped after the kept 8192 bytes, the program would block on a full pipe,
        // never exit, and the wait for its report would time out.
        QTest::newRow("2 MB") << big << false << QString::fromLatin1(big.left(8192));
        // 0xff is never valid in UTF-8, and 0xc3 needs a continuation byte that "(" is not. Each
        // becomes one replacement character and the "(" after it survives. The literal is split
        // because "b" would be read as another hex digit.
        QTest::newRow("invalid bytes") << QByteArray("a\xff"
                                                     "b\xc3(")
                                       << false << QStringLiteral("a\uFFFDb\uFFFD(");
        QTest::newRow("utf-8 text")
            << QByteArray("Fehler: Datei \xc3\xbc"
                          "berpr\xc3\xbc"
                          "ft\n")
            << false << QStringLiteral("Fehler: Datei \u00FCberpr\u00FCft\n");
        QTest::newRow("nothing") << QByteArray() << false << QString();
    }
    void keepsTheStartOfStandardError() {
        QFETCH(QByteArray, written);
        QFETCH(bool, runsOn);
        QFETCH(QString, expected);
        const FakeAres fake = makeFakeAres(
            m_dir->path(), {.stderrBytes = written, .runsUntilEnded = runsOn, .exitStatus = 1});

        Launcher launcher(false);
        Reports reports;
        launcher.launch(fake.bundle, rom(), false, reports.callback());
        // Started after launch() has returned, so the time it shows is never longer than the run
        // itself and can serve as a lower bound.
        QElapsedTimer sinceLaunch;
        sinceLaunch.start();
        qint64 ranAtLeastMs = 0;
        if (runsOn) {
            WAIT_VERIFY(fake.started()); // everything is written, and it still runs
            ranAtLeastMs = sinceLaunch.elapsed();
            // The lower bound has to be read before this call, while the program is certainly
            // still running.
            fake.end();
        }
        QVERIFY(waitForOneReport(reports));
        const LaunchResult& result = reports.results.front();
        QCOMPARE(result.status, 1);
        // The sizes are compared first, so a cut in the wrong place shows up as two numbers
        // instead of two very long texts.
        QCOMPARE(result.errorText.size(), expected.size());
        QCOMPARE(result.errorText, expected);
        // Reported at the end of the run, not once the kept part was full.
        QVERIFY2(
            result.seconds * 1000 >= double(ranAtLeastMs),
            qPrintable(QStringLiteral("%1 s, ran %2 ms").arg(result.seconds).arg(ranAtLeastMs)));
    }

    void reportsTheSignalThatEndedIt_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGSEGV") << int(SIGSEGV);
    }
    void reportsTheSignalThatEndedIt() {
        QFETCH(int, signal);
        const FakeAres fake =
            makeFakeAres(m_dir->path(),
                         {.stderrBytes = "dying\n", .killSelfWithSignal = true, .signal = signal});

        Launcher launcher(false);
        Reports reports;
        launcher.launch(fake.bundle, rom(), false, reports.callback());
        QVERIFY(waitForOneReport(reports));
        // For a program ended by a signal, status holds the signal's number, and signalled tells
        // it apart from an exit status of the same value.
        QCOMPARE(reports.results.front().status, signal);
        QVERIFY(reports.results.front().signalled);
        // Of these four only SIGSEGV counts as a crash; the others are ways of ending a program
        // from outside.
        QCOMPARE(reports.results.front().crashed(), signal == SIGSEGV);
        QCOMPARE(reports.results.front().errorText, QStringLiteral("dying\n"));
    }

    // An exit status is no signal, also when it is a shell's 128 + N.
    void anExitIsNotASignal() {
        // SIGSEGV is 11, so the program exits by itself with status 139.
        const FakeAres fake = makeFakeAres(m_dir->path(), {.exitStatus = 128 + SIGSEGV});
        Launcher launcher(false);
        Reports reports;
        launcher.launch(fake.bundle, rom(), false, reports.callback());
        QVERIFY(waitForOneReport(reports));
        QCOMPARE(reports.results.front().status, 128 + SIGSEGV);
        QVERIFY(!reports.results.front().signalled);
        // crashed() is still true: 139 is what a shell returns when the program it ran died of
        // SIGSEGV, so a wrapper script does not hide the crash.
        QVERIFY(reports.results.front().crashed());
    }

    // The time reported is the run's own: at least from the launch to the end the test gave
    // it, at most what the test's clock saw around the launch and the report.
    void measuresTheRunTime() {
        // Separate folders keep the two programs and what they record apart.
        const FakeAres quick = makeFakeAres(m_dir->filePath("quick"), {.exitStatus = 3});
        const FakeAres slow = makeFakeAres(m_dir->filePath("slow"), {.runsUntilEnded = true});
        Launcher launcher(false);
        Reports quickReports, slowReports;
        // Started before the launch and read after the report, so it encloses the whole run and
        // gives an upper bound.
        QElapsedTimer aroundQuick;
        aroundQuick.start();
        launcher.launch(quick.bundle, rom(), false, quickReports.callback());
        QVERIFY(waitForOneReport(quickReports));
        const double quickSeconds = double(aroundQuick.nsecsElapsed()) / 1e9;
        QCOMPARE(quickReports.results.front().status, 3);
        QVERIFY(quickReports.results.front().seconds >= 0);
        QVERIFY2(quickReports.results.front().seconds <= quickSeconds,
                 qPrintable(QString::number(quickReports.results.front().seconds)));

        QElapsedTimer aroundSlow;
        aroundSlow.start();
        launcher.launch(slow.bundle, rom(), false, slowReports.callback());
        // A second clock, started only once launch() has returned, gives the lower bound. The
        // first began before the launch and gives the upper one.
        QElapsedTimer sinceLaunch;
        sinceLaunch.start();
        WAIT_VERIFY(slow.started());
        // Read before end(), so the run is sure to last at least this long.
        const double ranAtLeast = double(sinceLaunch.nsecsElapsed()) / 1e9;
        slow.end();
        QVERIFY(waitForOneReport(slowReports));
        const double slowSeconds = double(aroundSlow.nsecsElapsed()) / 1e9;
        const double reported = slowReports.results.front().seconds;
        QVERIFY2(reported >= ranAtLeast && reported <= slowSeconds,
                 qPrintable(QStringLiteral("%1 s reported, %2 to %3 s seen")
                                .arg(reported)
                                .arg(ranAtLeast)
                                .arg(slowSeconds)));
    }

    void failsAtOnceWhenTheProgramCannotStart_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("errnoCode");
        // The file may be executed but has no format the system knows, so starting it gives
        // ENOEXEC. In the next row the script exists but the interpreter it names does not, which
        // gives ENOENT.
        QTest::newRow("not a program") << QByteArray("\x7f"
                                                     "BAD\n")
                                       << ENOEXEC;
        QTest::newRow("missing interpreter") << QByteArray("#!/nonexistent/sh\nexit 0\n") << ENOENT;
    }
    void failsAtOnceWhenTheProgramCannotStart() {
        QFETCH(QByteArray, content);
        QFETCH(int, errnoCode);
        const FakeAres fake = makeFakeAres(m_dir->path());
        QFile program(fake.program);
        // Overwriting the existing file keeps its execute permission. It therefore passes the
        // check for a runnable program, and the failure comes only from the attempt to start it.
        QVERIFY(program.open(QIODevice::WriteOnly | QIODevice::Truncate));
        program.write(content);
        // Must come before the launch: it flushes the content, and Linux refuses with ETXTBSY to
        // start a file that is still open for writing.
        program.close();

        Launcher launcher(false);
        Reports reports;
        QElapsedTimer clock;
        clock.start();
        try {
            launcher.launch(fake.bundle, rom(), false, reports.callback());
            QFAIL("launch did not throw");
        } catch (const PlatformError& error) {
            QCOMPARE(error.domain(), ErrorDomain::posix);
            // The system's own error number has to come through, unlike the fixed "not found"
            // message for programs that are missing.
            QCOMPARE(error.code(), errnoCode);
        }
        // Well under the 30 s that a start waiting for its time-out would take.
        QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
        WAIT_VERIFY(reports.released()); // nothing left that could report
        QVERIFY(reports.results.isEmpty());
        // No process was started, so there is no id to give.
        QCOMPARE(launcher.lastProcessId(), 0);
    }

    void secondLaunchLeavesTheFirstRunning() {
        // The two exit statuses differ, 4 and 5, so each report shows which program it belongs to.
        const FakeAres first =
            makeFakeAres(m_dir->filePath("first"), {.runsUntilEnded = true, .exitStatus = 4});
        const FakeAres second = makeFakeAres(m_dir->filePath("second"), {.exitStatus = 5});
        Launcher launcher(false);
        Reports firstReports, secondReports;
        launcher.launch(first.bundle, rom(), false, firstReports.callback());
        // The first program must really be running before the second launch, or its survival would
        // prove nothing.
        WAIT_VERIFY(first.pid());
        launcher.launch(second.bundle, rom(), false, secondReports.callback());

        QVERIFY(waitForOneReport(secondReports));
        QCOMPARE(secondReports.results.front().status, 5);
        QVERIFY(isAlive(*first.pid()));
        QVERIFY(!first.finished());
        // The second program's end must not be reported to the first launch's callback.
        QVERIFY(firstReports.results.isEmpty());

        // The first program runs until it is told to end, so its report can only come after this.
        first.end();
        QVERIFY(waitForOneReport(firstReports));
        QCOMPARE(firstReports.results.front().status, 4);
        // Checked again after the first program's end, which must not add a report to the second
        // launch.
        QCOMPARE(secondReports.results.size(), 1);
    }

    void destroyingTheLauncherLeavesTheEmulatorRunning() {
        const FakeAres fake =
            makeFakeAres(m_dir->path(), {.runsUntilEnded = true, .exitStatus = 6});
        Reports reports;
        // Held by pointer so that the test can destroy it while the program is still running.
        auto launcher = std::make_unique<Launcher>(false);
        launcher->launch(fake.bundle, rom(), false, reports.callback());
        WAIT_VERIFY(fake.pid());
        const qint64 pid = *fake.pid();
        // The launcher's id must be the one the program recorded for itself, so the checks below
        // follow the right process.
        QCOMPARE(launcher->lastProcessId(), pid);
        launcher.reset();

        QVERIFY(isAlive(pid));
        QVERIFY(!fake.finished());
        // Told to end, it runs to its end (not killed: it exits with its own status), is
        // reaped, and its end is still reported once.
        fake.end();
        // The callback outlives the launcher, so the Reports it writes to must still exist here,
        // although the launcher is gone.
        QVERIFY(waitForOneReport(reports));
        QCOMPARE(reports.results.front().status, 6);
        QVERIFY(fake.finished());
    }
};

// Runs the private slots as tests, with init() and cleanup() around each data row. It sets up a
// QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLauncher)
#include "tst_launcher.moc"
