// Starts the distribution's real emulator (/usr/bin/ares) through the launcher, on a private
// X server, with a generated ROM, and checks that it accepts the command line and keeps
// running; then the same program as the Linux release's AppImage, installed and started by the
// main button. Skipped where /usr/bin/ares or Xvfb is missing.
#include "app/AppModel.h"
#include "install/Paths.h"
#include "launch/Launcher.h"
#include "platform/PlatformFlavor.h"
#include "support/DiskState.h"
#include "support/FakeServices.h"
#include "support/ModelWait.h"
#include "support/PathWithoutAres.h"
#include "support/Patience.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <optional>

namespace {

const QString kSystemAres = QStringLiteral("/usr/bin/ares");

bool isAlive(qint64 pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

QStringList commandLineOf(qint64 pid) {
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    if (bytes.endsWith('\0')) bytes.chop(1);
    QStringList parts;
    for (const QByteArray& part : bytes.split('\0'))
        parts << QString::fromUtf8(part);
    return parts;
}

// A big-endian (.z64) Nintendo 64 image: the magic bytes, then zeros (sparse).
bool writeRom(const QString& path, qint64 size) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(QByteArray("\x80\x37\x12\x40", 4)) != 4) return false;
    return file.resize(size);
}

} // namespace

class TestRealAres : public QObject {
    Q_OBJECT

    QProcess m_xserver;
    QString m_display;
    std::optional<QByteArray> m_savedDisplay;
    std::optional<TestHome> m_home;
    std::optional<QTemporaryDir> m_dir;

private slots:
    void initTestCase() {
        useTestApplicationNames();
        if (!QFileInfo(kSystemAres).isExecutable())
            QSKIP("/usr/bin/ares is not installed (Debian package \"ares\", scripts/deps.sh test)");
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) QSKIP("Xvfb is not installed (Debian package \"xvfb\")");

        // -displayfd picks a free display and writes its number to our pipe.
        m_xserver.setProgram(xvfb);
        m_xserver.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("1024x768x24")});
        m_xserver.setStandardErrorFile(QProcess::nullDevice());
        m_xserver.start();
        QVERIFY2(m_xserver.waitForStarted(-1), qPrintable(m_xserver.errorString()));
        QVERIFY(QTest::qWaitFor([&] { return m_xserver.canReadLine(); }, kUntilDone));
        const QByteArray number = m_xserver.readLine().trimmed();
        QVERIFY2(!number.isEmpty(), "Xvfb reported no display number");
        m_display = QStringLiteral(":") + QString::fromLatin1(number);

        if (qEnvironmentVariableIsSet("DISPLAY")) m_savedDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", m_display.toUtf8());
    }
    void cleanupTestCase() {
        if (m_savedDisplay)
            qputenv("DISPLAY", *m_savedDisplay);
        else
            qunsetenv("DISPLAY");
        if (m_xserver.state() != QProcess::NotRunning) {
            m_xserver.terminate();
            if (!m_xserver.waitForFinished(5000)) m_xserver.kill();
            m_xserver.waitForFinished(5000);
        }
    }
    void init() {
        m_home.emplace();
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        // Without a sound server ares waits forever inside its PulseAudio driver, before it
        // even looks at the game; "still running" would then prove nothing.
        const QString settings = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/ares");
        QVERIFY(QDir().mkpath(settings));
        QFile file(settings + QStringLiteral("/settings.bml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Audio\n  Driver: None\n");
    }
    void cleanup() {
        m_dir.reset();
        m_home.reset();
    }

    void keepsRunningWithTheGame_data() {
        QTest::addColumn<bool>("asBundle");
        QTest::newRow("program given directly") << false;
        QTest::newRow("inside ares.app") << true;
    }
    void keepsRunningWithTheGame() {
        QFETCH(bool, asBundle);
        QString app = kSystemAres;
        if (asBundle) {
            app = m_dir->filePath(QStringLiteral("ares.app"));
            QVERIFY(QDir().mkpath(app + QStringLiteral("/Contents/MacOS")));
            QVERIFY(QFile::link(kSystemAres, app + QStringLiteral("/Contents/MacOS/ares")));
        }
        const QString rom = m_dir->filePath(QStringLiteral("Rivvet 64 test.z64"));
        QVERIFY(writeRom(rom, 4 * 1024 * 1024));

        Launcher launcher;
        // Shared with the callback, which may in theory outlive this function.
        const auto reported = std::make_shared<QList<LaunchResult>>();
        const QList<LaunchResult>& results = *reported;
        launcher.launch(app, rom, false,
                        [reported](const LaunchResult& r) { reported->append(r); });
        const qint64 pid = launcher.lastProcessId();
        QVERIFY(pid > 0);
        // Our own child, by its pid: the launcher never stops the emulator, and a failed check
        // must not leave it running.
        const auto stop = qScopeGuard([&] {
            if (!results.isEmpty()) return;
            ::kill(pid_t(pid), SIGTERM);
            if (QTest::qWaitFor([&] { return !results.isEmpty(); }, 10000)) return;
            ::kill(pid_t(pid), SIGKILL);
            // Nothing more can be done if even that is not seen.
            static_cast<void>(QTest::qWaitFor([&] { return !results.isEmpty(); }, 10000));
        });
        // Just after the exec /proc may still show no or the forked copy's command line.
        const QStringList expected{*Launcher::executable(app), QStringLiteral("--system"),
                                   QStringLiteral("Nintendo 64"), rom};
        WAIT_COMPARE(commandLineOf(pid), expected);

        QTest::qWait(3500);
        const QString ended = results.isEmpty() ? QString()
                                                : QStringLiteral("ares ended with %1: %2")
                                                      .arg(results.front().status)
                                                      .arg(results.front().errorText);
        QVERIFY2(results.isEmpty(), qPrintable(ended));
        QVERIFY(isAlive(pid));

        ::kill(pid_t(pid), SIGTERM);
        QVERIFY(QTest::qWaitFor([&] { return !results.isEmpty(); }, kUntilDone));
        QCOMPARE(results.size(), 1);
        QVERIFY(results.front().seconds >= 3.5);
    }

    void mainButtonInstallsAndPlaysTheAppImage() {
        Platform::setFlavor(PlatformFlavor::Linux);
        const auto macAgain = qScopeGuard([] { Platform::setFlavor(PlatformFlavor::Mac); });
        PathWithoutAres noAres; // otherwise the distribution's ares is offered instead
        FakeServices world(m_dir->filePath(QStringLiteral("world")));
        world.buildAppImageFrom(kSystemAres);
        world.apply();
        AppModel model;

        model.start();
        QVERIFY(waitForStage(model, AppModel::Stage::Playing, 120000));
        const QString installed = Paths::inSupport(QStringLiteral("Ares/ares.AppImage"));
        QCOMPARE(readFile(installed), readFile(kSystemAres));
        const qint64 pid = model.launcher().lastProcessId();
        QVERIFY(pid > 0);
        const auto stop = qScopeGuard([&] {
            if (model.stage() != AppModel::Stage::Playing) return;
            ::kill(pid_t(pid), SIGTERM);
            if (waitForStage(model, AppModel::Stage::Idle, 10000)) return;
            ::kill(pid_t(pid), SIGKILL);
            waitForStage(model, AppModel::Stage::Idle, 10000);
        });
        const QStringList expected{installed, QStringLiteral("--system"),
                                   QStringLiteral("Nintendo 64"),
                                   Paths::inSupport(Paths::gameFileName)};
        WAIT_COMPARE(commandLineOf(pid), expected);

        QTest::qWait(3500);
        QVERIFY2(model.stage() == AppModel::Stage::Playing,
                 qPrintable(model.errorMessage().value_or(QStringLiteral("ares ended"))));
        QVERIFY(isAlive(pid));

        ::kill(pid_t(pid), SIGTERM);
        QVERIFY(waitForStage(model, AppModel::Stage::Idle, 10000));
    }
};

QTEST_GUILESS_MAIN(TestRealAres)
#include "tst_realares.moc"
