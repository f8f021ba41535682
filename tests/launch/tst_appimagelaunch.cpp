// An AppImage is started directly, with its self-updater off and, without a usable FUSE
// device, with its extract-and-run fallback; any other program gets our environment as it is.
#include "errors/AppError.h"
#include "launch/AppImageEnvironment.h"
#include "launch/Launcher.h"
#include "platform/PlatformFlavor.h"
#include "support/DiskState.h"
#include "support/Patience.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// A program that writes its environment and arguments to `record`.
QString recordingProgram(const QString& path, const QString& record) {
    // The first redirection truncates the record and the second appends, so the arguments always
    // follow the environment, one per line. PATH is set in the script so that env is found
    // whatever environment the launcher passes on. The record's path stands in single quotes, so
    // it must not contain one itself.
    const QByteArray script = "#!/bin/sh\nPATH=/usr/bin:/bin\nenv > '" + record.toUtf8() +
                              "'\nprintf '%s\\n' \"$@\" >> '" + record.toUtf8() + "'\n";
    if (!writeFile(path, script)) return {};
    // The owner needs read permission as well as execute permission, because the shell named in
    // the first line has to read the script.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

// Each test, and each row of a data-driven one, gets its own temporary folder from init(), which
// holds the started program and the record it writes.
class TestAppImageLaunch : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;

    // Runs `program` through the launcher and returns what it recorded, one line each.
    QStringList runAndRecord(const QString& name, const QString& fuseDevice) {
        const QString record = m_dir->filePath(QStringLiteral("record.txt"));
        // A second call in the same test must not read what the first one recorded.
        QFile::remove(record);
        const QString program = recordingProgram(m_dir->filePath(name), record);
        Launcher launcher(true);
        launcher.setFuseDevice(fuseDevice);
        // The callback holds its own share of the flag, so a report that comes after the wait
        // below has given up still writes to live memory.
        auto ended = std::make_shared<bool>(false);
        launcher.launch(program, QStringLiteral("/games/rom.z64"), false,
                        [ended](const LaunchResult&) { *ended = true; });
        // A run that does not end in time gives an empty list, which the caller has to check for.
        if (!waitUntil([&] { return *ended; }, "the run's end")) return {};
        return QString::fromUtf8(readFile(record)).split(u'\n', Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        Platform::setFlavor(PlatformFlavor::Linux);
    }
    // Runs before every data row. The marker goes into the test's own environment, so finding it
    // in a record shows that the started program inherited the rest.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        qputenv("CARTWHEEL_TEST_MARKER", "kept");
    }
    void cleanup() { m_dir.reset(); }

    void environmentByProgramAndFuse_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("fuse"); // "open": a device that opens; "missing"; "refuses"
        QTest::addColumn<bool>("updatesOff");
        QTest::addColumn<bool>("extractAndRun");
        QTest::newRow("AppImage, FUSE usable") << "ares.AppImage"
                                               << "open" << true << false;
        QTest::newRow("AppImage, no FUSE device") << "ares.AppImage"
                                                  << "missing" << true << true;
        QTest::newRow("AppImage, FUSE cannot be opened") << "ares.AppImage"
                                                         << "refuses" << true << true;
        QTest::newRow("plain program") << "ares"
                                       << "missing" << false << false;
    }
    void environmentByProgramAndFuse() {
        QFETCH(QString, name);
        QFETCH(QString, fuse);
        QFETCH(bool, updatesOff);
        QFETCH(bool, extractAndRun);
        // Any user can open /dev/null for reading and writing, so it stands for a usable FUSE
        // device.
        QString device = QStringLiteral("/dev/null");
        // The folder is new for this row and nothing creates this name in it.
        if (fuse == QStringLiteral("missing")) device = m_dir->filePath(QStringLiteral("no-fuse"));
        // A folder cannot be opened for reading and writing, not even by root.
        if (fuse == QStringLiteral("refuses")) device = m_dir->path();

        const QStringList lines = runAndRecord(name, device);
        QVERIFY(!lines.isEmpty());
        // Whole lines are compared, so the value has to be exactly 1. Rows that expect false need
        // a test environment that does not already set the variable.
        QCOMPARE(lines.contains(QStringLiteral("DISABLE_AUTO_UPDATES=1")), updatesOff);
        QCOMPARE(lines.contains(QStringLiteral("APPIMAGE_EXTRACT_AND_RUN=1")), extractAndRun);
        // The rest of our environment and the usual arguments reach it unchanged.
        QVERIFY(lines.contains(QStringLiteral("CARTWHEEL_TEST_MARKER=kept")));
        // The arguments were appended last, so they are the final three lines. There is no
        // "--fullscreen" among them because runAndRecord() launches with false.
        QCOMPARE(lines.mid(lines.size() - 3),
                 (QStringList{"--system", "Nintendo 64", "/games/rom.z64"}));
    }

    void aFileThatIsNotExecutable() {
        const QString appImage = m_dir->filePath(QStringLiteral("ares.AppImage"));
        QVERIFY(writeFile(appImage, "#!/bin/sh\n"));
        Launcher launcher(true);
        try {
            launcher.launch(appImage, QStringLiteral("/games/rom.z64"), false, {});
            QFAIL("launched a file that is not executable");
        } catch (const AppError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("Ares could not be started because its file is not "
                                    "executable. Make it executable (chmod +x) and try again."));
            // The details are the bare path, apart from the sentence shown to the user.
            QCOMPARE(error.details(), appImage);
        }
    }

    void anAppImageByItsHeader() {
        const QString typeTwo = m_dir->filePath(QStringLiteral("emulator"));
        // The name has no AppImage suffix, so only the content can decide: the marker "AI" and 2
        // sits at offset 8, after eight ELF bytes. The literal is split because "E" and "A" would
        // be read as further hex digits, and the length of 11 keeps the zero byte from ending the
        // text early.
        QVERIFY(writeFile(typeTwo, QByteArray("\x7f"
                                              "ELF\x02\x01\x01\x00"
                                              "AI\x02",
                                              11) +
                                       QByteArray(64, '\0')));
        QVERIFY(AppImageEnvironment::isAppImage(typeTwo));
        const QString elf = m_dir->filePath(QStringLiteral("program"));
        // The same first eight bytes, but zeros where the marker would be.
        QVERIFY(writeFile(elf, QByteArray("\x7f"
                                          "ELF\x02\x01\x01\x00\x00\x00\x00",
                                          11)));
        QVERIFY(!AppImageEnvironment::isAppImage(elf));
        // There is no file to read here, so the suffix alone decides, in lower case too.
        QVERIFY(AppImageEnvironment::isAppImage(QStringLiteral("/nowhere/ares-v147.appimage")));
    }
};

QTEST_GUILESS_MAIN(TestAppImageLaunch)
#include "tst_appimagelaunch.moc"
