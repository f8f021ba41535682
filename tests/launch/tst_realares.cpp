// Debian's real emulator (/usr/bin/ares, built without the Nintendo 64 core, so it cannot
// play the game): Cartwheel never offers or adopts it; and, installed as the Linux release's
// AppImage, it shows only that a real program starts with our command line and keeps running
// (it waits on its own "cannot tell what game this is" dialog). Skipped where Debian's ares or,
// for the second, Xvfb is missing.
#include "app/AppModel.h"
#include "app/Texts.h"
#include "install/Paths.h"
#include "launch/Launcher.h"
#include "platform/PlatformFlavor.h"
#include "platform/Settings.h"
#include "support/DebianAres.h"
#include "support/DiskState.h"
#include "support/FakeServices.h"
#include "support/ModelWait.h"
#include "support/PathWithoutAres.h"
#include "support/Patience.h"
#include "support/ShortestNormalRun.h"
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

const QString kSystemAres = DebianAres::program;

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
        if (!DebianAres::isInstalledWithoutCore())
            QSKIP("Debian's ares 126-2 or 126-3 is not installed (scripts/deps.sh test)");
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return; // the start test skips itself

        // -displayfd picks a free display and writes its number to our pipe. -noreset keeps
        // the server from resetting, and refusing connections meanwhile, each time its last
        // client goes.
        m_xserver.setProgram(xvfb);
        m_xserver.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                                QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                QStringLiteral("-noreset"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("1024x768x24")});
        m_xserver.setStandardErrorFile(QProcess::nullDevice());
        m_xserver.start();
        QVERIFY2(m_xserver.waitForStarted(-1), qPrintable(m_xserver.errorString()));
        WAIT_VERIFY(m_xserver.canReadLine());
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

    // On PATH it is found but neither offered nor taken: the main button downloads the
    // AppImage, and adopting it by hand is refused with nothing stored.
    void theDistributionsAresIsRefused() {
        Platform::setFlavor(PlatformFlavor::Linux);
        const auto macAgain = qScopeGuard([] { Platform::setFlavor(PlatformFlavor::Mac); });
        const QByteArray savedPath = qgetenv("PATH");
        const auto pathAgain = qScopeGuard([&] { qputenv("PATH", savedPath); });
        qputenv("PATH", QFileInfo(kSystemAres).path().toLocal8Bit() + ':' + savedPath);
        const ShortestNormalRun anyRunIsNormal(ShortestNormalRun::kAnyRun); // the test ends it
        FakeServices world(m_dir->filePath(QStringLiteral("world")));
        world.apply();
        AppModel model;

        QVERIFY(!model.adoptAres(kSystemAres));
        QCOMPARE(model.errorMessage(),
                 std::optional<QString>(Texts::noNintendo64Core(kSystemAres)));
        QCOMPARE(Settings::externalAresPath(), std::nullopt);

        model.start();
        QCOMPARE(model.offerExternal(), std::nullopt);
        QVERIFY(waitForStage(model, AppModel::Stage::Playing));
        QCOMPARE(model.locateAres(),
                 std::optional<QString>(Paths::inSupport(QStringLiteral("Ares/ares.AppImage"))));
        world.endEmulator();
        QVERIFY(waitForStage(model, AppModel::Stage::Idle));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
    }

    // Only that a real program starts with our command line and is still running after the
    // launch rule's 3 s: Debian's build cannot play the game, so this says nothing about play.
    void aRealProgramStartsWithOurCommandLine() {
        if (m_display.isEmpty()) QSKIP("Xvfb is not installed (Debian package \"xvfb\")");
        Platform::setFlavor(PlatformFlavor::Linux);
        const auto macAgain = qScopeGuard([] { Platform::setFlavor(PlatformFlavor::Mac); });
        PathWithoutAres noAres; // otherwise the distribution's ares is offered instead
        FakeServices world(m_dir->filePath(QStringLiteral("world")));
        world.buildAppImageFrom(kSystemAres);
        world.apply();
        AppModel model;

        model.start();
        QVERIFY(waitForStage(model, AppModel::Stage::Playing));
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

        // Staying power is what is tested: a real program left alone past the 3 s of the launch
        // rule. A loaded machine can only make it look slower, never end it sooner.
        QTest::qWait(3500);
        QVERIFY2(model.stage() == AppModel::Stage::Playing,
                 qPrintable(model.errorMessage().value_or(QStringLiteral("ares ended"))));
        QVERIFY(isAlive(pid));

        ::kill(pid_t(pid), SIGTERM);
        QVERIFY(waitForStage(model, AppModel::Stage::Idle));
    }
};

QTEST_GUILESS_MAIN(TestRealAres)
#include "tst_realares.moc"
