#include "install/AresInstaller.h"
#include "install/LinuxCandidates.h"
#include "platform/PlatformFlavor.h"
#include "support/FakeAres.h"
#include "support/PathWithoutAres.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

// Where an emulator already on a Linux machine is looked for: `ares` on PATH, then
// ~/Applications/ares.AppImage, then the highest-versioned ~/Applications/ares*.AppImage.
class TestAresOnPath : public QObject {
    Q_OBJECT

    std::optional<TestHome> m_home;
    std::optional<QTemporaryDir> m_bin;
    QByteArray m_savedPath;

    static QString writeProgram(const QString& path, bool executable) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
        return path;
    }
    QString onPath(const QString& name, bool executable = true) {
        return writeProgram(m_bin->filePath(name), executable);
    }
    QString inApplications(const QString& name, bool executable = true) {
        return writeProgram(m_home->path() + QStringLiteral("/Applications/") + name, executable);
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        Platform::setFlavor(PlatformFlavor::Linux);
    }
    void init() {
        m_home.emplace();
        m_bin.emplace();
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", m_bin->path().toUtf8());
    }
    void cleanup() {
        Platform::setFlavor(PlatformFlavor::Linux);
        qputenv("PATH", m_savedPath);
        m_bin.reset();
        m_home.reset();
    }

    void candidatesInOrder() {
        QCOMPARE(AresInstaller::externalCandidates(), QStringList());
        const QString newest = inApplications(QStringLiteral("ares-v147-anylinux-x86_64.AppImage"));
        inApplications(QStringLiteral("ares-v99-anylinux-x86_64.AppImage"));
        QCOMPARE(AresInstaller::externalCandidates(), QStringList{newest});
        const QString plain = inApplications(QStringLiteral("ares.AppImage"));
        QCOMPARE(AresInstaller::externalCandidates(), (QStringList{plain, newest}));
        const QString program = onPath(QStringLiteral("ares"));
        QCOMPARE(AresInstaller::externalCandidates(), (QStringList{program, plain, newest}));
        QCOMPARE(AresInstaller::externalApp(), std::optional<QString>(program));

        // The macOS places are not candidates here, and the macOS column knows only them.
        QVERIFY(QDir().mkpath(m_home->path() + QStringLiteral("/Applications/ares.app")));
        QCOMPARE(AresInstaller::externalCandidates(), (QStringList{program, plain, newest}));
        Platform::setFlavor(PlatformFlavor::Mac);
        QCOMPARE(AresInstaller::externalCandidates(),
                 (QStringList{QStringLiteral("/Applications/ares.app"),
                              m_home->path() + QStringLiteral("/Applications/ares.app")}));
    }

    void onlyExecutableAresFilesCount_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        QTest::newRow("PATH, not executable") << "path"
                                              << "ares" << false;
        QTest::newRow("PATH, other name") << "path"
                                          << "ares-emu" << true;
        QTest::newRow("AppImage, not executable") << "apps"
                                                  << "ares.AppImage" << false;
        QTest::newRow("versioned, not executable") << "apps"
                                                   << "ares-v147.AppImage" << false;
        QTest::newRow("other letter case") << "apps"
                                           << "Ares-v147.AppImage" << true;
        QTest::newRow("update file") << "apps"
                                     << "ares-v147.AppImage.zsync" << true;
    }
    void onlyExecutableAresFilesCount() {
        QFETCH(QString, place);
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QVERIFY(!(place == QStringLiteral("path") ? onPath(name, executable)
                                                  : inApplications(name, executable))
                     .isEmpty());
        QCOMPARE(AresInstaller::externalCandidates(), QStringList());
        QCOMPARE(AresInstaller::externalApp(), std::nullopt);
    }

    void highestVersionWins_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("expected");
        QTest::newRow("v147 above v99")
            << QStringList{"ares-v99.AppImage", "ares-v147.AppImage"} << "ares-v147.AppImage";
        QTest::newRow("arch digits do not count")
            << QStringList{"ares-v146-anylinux-x86_64.AppImage",
                           "ares-v147-anylinux-aarch64.AppImage"}
            << "ares-v147-anylinux-aarch64.AppImage";
        QTest::newRow("dotted parts")
            << QStringList{"ares-147.AppImage", "ares-147.1.AppImage", "ares-146.9.AppImage"}
            << "ares-147.1.AppImage";
        QTest::newRow("no number comes last")
            << QStringList{"ares-nightly.AppImage", "ares-v2.AppImage"} << "ares-v2.AppImage";
        QTest::newRow("tie: first by name")
            << QStringList{"ares-v2-b.AppImage", "ares-v2-a.AppImage"} << "ares-v2-a.AppImage";
        QTest::newRow("none") << QStringList{} << "";
    }
    void highestVersionWins() {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        QCOMPARE(LinuxCandidates::highestVersioned(names), expected);
    }

    void pathWithoutAresHidesOnlyAres() {
        const QString program = onPath(QStringLiteral("ares"));
        const QString tool = onPath(QStringLiteral("some-tool"));
        qputenv("PATH", m_bin->path().toUtf8() + ':' + m_savedPath);
        {
            PathWithoutAres hidden;
            QCOMPARE(AresInstaller::externalCandidates(), QStringList());
            QCOMPARE(QFileInfo(QStandardPaths::findExecutable(QStringLiteral("some-tool")))
                         .canonicalFilePath(),
                     QFileInfo(tool).canonicalFilePath());
            // A fake emulator script still finds its tools.
            const FakeAres fake =
                makeFakeAres(m_home->path(), {.stderrBytes = "ok", .sleepSeconds = 0.1});
            QProcess process;
            process.start(fake.program, {QStringLiteral("x")});
            QVERIFY(process.waitForFinished(10000));
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(process.readAllStandardError(), QByteArray("ok"));
            QVERIFY(fake.finished());
        }
        QCOMPARE(AresInstaller::externalApp(), std::optional<QString>(program));
    }
};

QTEST_GUILESS_MAIN(TestAresOnPath)
#include "tst_aresonpath.moc"
