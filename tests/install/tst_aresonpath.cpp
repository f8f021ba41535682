#include "install/AresInstaller.h"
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

// Outside macOS an emulator program on PATH counts as an installed copy, after the two
// Applications folders.
class TestAresOnPath : public QObject {
    Q_OBJECT

    std::optional<TestHome> m_home;
    std::optional<QTemporaryDir> m_bin;
    QByteArray m_savedPath;

    QString writeProgram(const QString& name, bool executable) {
        const QString path = m_bin->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
        return path;
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        if (QFileInfo::exists(QStringLiteral("/Applications/ares.app")))
            QSKIP("/Applications/ares.app exists on this machine and would be found first");
    }
    void init() {
        m_home.emplace();
        m_bin.emplace();
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", m_bin->path().toUtf8());
    }
    void cleanup() {
        qputenv("PATH", m_savedPath);
        m_bin.reset();
        m_home.reset();
    }

    void findsTheProgramOnPathLast() {
        const QString program = writeProgram(QStringLiteral("ares"), true);
        const QStringList expected{QStringLiteral("/Applications/ares.app"),
                                   m_home->path() + QStringLiteral("/Applications/ares.app"),
                                   program};
#ifdef Q_OS_MACOS
        QCOMPARE(AresInstaller::externalCandidates(), expected.mid(0, 2));
#else
        QCOMPARE(AresInstaller::externalCandidates(), expected);
        QCOMPARE(AresInstaller::externalApp(), std::optional<QString>(program));

        // A copy in the home Applications folder still wins.
        const QString bundle = m_home->path() + QStringLiteral("/Applications/ares.app");
        QVERIFY(QDir().mkpath(bundle));
        QCOMPARE(AresInstaller::externalApp(), std::optional<QString>(bundle));
#endif
    }

    void ignoresWhatIsNotAnExecutableAres_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        QTest::newRow("not executable") << "ares" << false;
        QTest::newRow("other name") << "ares-emu" << true;
    }
    void ignoresWhatIsNotAnExecutableAres() {
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QVERIFY(!writeProgram(name, executable).isEmpty());
        QCOMPARE(AresInstaller::externalCandidates().size(), 2);
        QCOMPARE(AresInstaller::externalApp(), std::nullopt);
    }

    void pathWithoutAresHidesOnlyAres() {
        const QString program = writeProgram(QStringLiteral("ares"), true);
        const QString tool = writeProgram(QStringLiteral("some-tool"), true);
        qputenv("PATH", m_bin->path().toUtf8() + ':' + m_savedPath);
        {
            PathWithoutAres hidden;
            QCOMPARE(AresInstaller::externalCandidates().size(), 2);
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
