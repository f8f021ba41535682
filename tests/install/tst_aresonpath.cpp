/*
 * Fills a temporary home and a temporary PATH folder with small scripts and copied ELF programs,
 * then checks which of them AresInstaller and LinuxCandidates list, in what order, and which one
 * is chosen as able to play. init makes that PATH folder the whole of PATH, so programs on the
 * machine do not disturb the lists, and cleanup puts the old value back. Other tests give
 * ProgramFormat chosen bytes and damaged programs to check its byte search and its reading of ELF
 * sections by themselves.
 */
#include "install/AresInstaller.h"
#include "install/LinuxCandidates.h"
#include "platform/PlatformFlavor.h"
#include "platform/ProgramFormat.h"
#include "support/DebianAres.h"
#include "support/DiskState.h"
#include "support/FakeAres.h"
#include "support/PathWithoutAres.h"
#include "support/Patience.h"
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
// ~/Applications/ares.AppImage, then the highest-versioned ~/Applications/ares*.AppImage; and
// which of them can play Nintendo 64 games.
class TestAresOnPath : public QObject {
    Q_OBJECT

    std::optional<TestHome> m_home;
    // An optional, so that init can make a new folder for each test and cleanup can remove it at a
    // set moment.
    std::optional<QTemporaryDir> m_bin;
    QByteArray m_savedPath;

    // Creates the missing folders and writes a script that ends with exit code 0. Returns an empty
    // string if the file cannot be opened, which a caller must check if its test could pass
    // without the file.
    static QString writeProgram(const QString& path, bool executable) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        // Sets the full permissions and does not add to those the file was created with, so the
        // umask plays no part in whether it is executable.
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
        return path;
    }
    // Reaches PATH because init made this folder its only entry.
    QString onPath(const QString& name, bool executable = true) {
        return writeProgram(m_bin->filePath(name), executable);
    }
    QString inApplications(const QString& name, bool executable = true) {
        return writeProgram(m_home->path() + QStringLiteral("/Applications/") + name, executable);
    }
    // A copy of a stand-in program at `path`, with `head` written over its first bytes.
    static QString copyOf(const QString& program, const QString& path,
                          const QByteArray& head = {}) {
        QDir().mkpath(QFileInfo(path).path());
        QByteArray bytes = readFile(program);
        // Overwrites as many bytes as head has, so the offsets behind it stay valid; for the
        // AppImage that is 11 bytes. An empty head changes nothing.
        bytes.replace(0, head.size(), head);
        if (!writeFile(path, bytes)) return {};
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        // Fixes the Linux rules for the tests, whatever system they run on.
        Platform::setFlavor(PlatformFlavor::Linux);
    }
    void init() {
        m_home.emplace();
        m_bin.emplace();
        // Must be read before the next line replaces it, as cleanup has no other source for the
        // old value.
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", m_bin->path().toUtf8());
    }
    void cleanup() {
        // candidatesInOrder leaves the flavor on Mac, and a failed check ends a test early, so the
        // reset is done here and not in the test.
        Platform::setFlavor(PlatformFlavor::Linux);
        qputenv("PATH", m_savedPath);
        m_bin.reset();
        m_home.reset();
    }

    // Adds the places from the last in rank to the first, so each new file must move to the front
    // of the list and the order of creation cannot explain the result.
    void candidatesInOrder() {
        QCOMPARE(AresInstaller::externalCandidates(), QStringList());
        const QString newest = inApplications(QStringLiteral("ares-v147-anylinux-x86_64.AppImage"));
        // Must not appear at all: only one versioned AppImage is listed. By text v99 would beat
        // v147, since 9 sorts after 1; by number it loses.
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
        // The Mac list is not filtered by what exists: /Applications/ares.app is expected although
        // this test never creates it.
        QCOMPARE(AresInstaller::externalCandidates(),
                 (QStringList{QStringLiteral("/Applications/ares.app"),
                              m_home->path() + QStringLiteral("/Applications/ares.app")}));
    }

    // Flatpak's exported launchers come after PATH: the user's installation, then the system's.
    void flatpakLaunchersAfterPath() {
        // Plays the part of the system-wide launcher folder. It is passed to list() as an
        // argument, so a launcher installed on the machine has no influence.
        const QTemporaryDir system;
        const QString systemLauncher =
            writeProgram(system.filePath(QStringLiteral("dev.ares.ares")), true);
        QCOMPARE(LinuxCandidates::list(system.path()), QStringList{systemLauncher});
        const QString plain = inApplications(QStringLiteral("ares.AppImage"));
        // Reads the variable's current value, so the launcher lies where list() will look for it.
        const QString userLauncher =
            writeProgram(qEnvironmentVariable("XDG_DATA_HOME") +
                             QStringLiteral("/flatpak/exports/bin/dev.ares.ares"),
                         true);
        const QString program = onPath(QStringLiteral("ares"));
        QCOMPARE(LinuxCandidates::list(system.path()),
                 (QStringList{program, userLauncher, systemLauncher, plain}));
        // Without XDG_DATA_HOME the user's installation is in ~/.local/share.
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_HOME");
        const QString defaultLauncher = writeProgram(
            m_home->path() + QStringLiteral("/.local/share/flatpak/exports/bin/dev.ares.ares"),
            true);
        // Only the list is taken while the variable is unset; the comparison waits until it is
        // restored. A failing QCOMPARE returns at once and would leave the variable unset for the
        // tests after this one.
        const QStringList unset = LinuxCandidates::list(system.path());
        qputenv("XDG_DATA_HOME", dataHome);
        QCOMPARE(unset, (QStringList{program, defaultLauncher, systemLauncher, plain}));
        // A launcher that is not executable is no candidate.
        QVERIFY(QFile::setPermissions(userLauncher, QFile::ReadOwner | QFile::WriteOwner));
        // The launcher under ~/.local/share still exists and is executable, yet it is not listed:
        // while XDG_DATA_HOME is set, that place does not stand in for it.
        QCOMPARE(LinuxCandidates::list(system.path()),
                 (QStringList{program, systemLauncher, plain}));
    }

    void onlyExecutableAresFilesCount_data() {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        QTest::newRow("PATH, not executable") << "path"
                                              << "ares" << false;
        // On PATH the name must be exactly ares; a longer name that begins with it does not count.
        QTest::newRow("PATH, other name") << "path"
                                          << "ares-emu" << true;
        QTest::newRow("AppImage, not executable") << "apps"
                                                  << "ares.AppImage" << false;
        QTest::newRow("versioned, not executable") << "apps"
                                                   << "ares-v147.AppImage" << false;
        QTest::newRow("other letter case") << "apps"
                                           << "Ares-v147.AppImage" << true;
        // The name has to end in .AppImage, so the file that accompanies an update is passed over
        // even when executable.
        QTest::newRow("update file") << "apps"
                                     << "ares-v147.AppImage.zsync" << true;
    }
    void onlyExecutableAresFilesCount() {
        QFETCH(QString, place);
        QFETCH(QString, name);
        QFETCH(bool, executable);
        // Makes sure the file was really written. Otherwise the empty list below would prove
        // nothing.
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
        // Parts are compared as numbers from the left: 147 beats 146 before the 9 is looked at,
        // and 147.1 beats 147, which has no second part.
        QTest::newRow("dotted parts")
            << QStringList{"ares-147.AppImage", "ares-147.1.AppImage", "ares-146.9.AppImage"}
            << "ares-147.1.AppImage";
        // By name alone nightly sorts before v2, and here it also stands first in the list, so
        // only the missing number can put it last.
        QTest::newRow("no number comes last")
            << QStringList{"ares-nightly.AppImage", "ares-v2.AppImage"} << "ares-v2.AppImage";
        // The b file is given first and the a file still wins, so the result does not hang on the
        // order in which a folder is listed.
        QTest::newRow("tie: first by name")
            << QStringList{"ares-v2-b.AppImage", "ares-v2-a.AppImage"} << "ares-v2-a.AppImage";
        QTest::newRow("none") << QStringList{} << "";
    }
    void highestVersionWins() {
        QFETCH(QStringList, names);
        QFETCH(QString, expected);
        // Works on names alone, so no files are needed for these rows.
        QCOMPARE(LinuxCandidates::highestVersioned(names), expected);
    }

    // A plain ELF program is searched for the core's type names; what cannot be searched so
    // counts as able to play.
    void theCoreIsReadFromPlainPrograms_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hasCore");
        QTest::newRow("program with the core") << "with" << true;
        QTest::newRow("program without it") << "without" << false;
        // Made from the program without the core, so the answer true comes from the AppImage mark
        // and not from a name that was found.
        QTest::newRow("AppImage of a program without it") << "appimage" << true;
        QTest::newRow("script") << "script" << true;
        QTest::newRow("bundle holding a program without it") << "bundle" << false;
        QTest::newRow("not readable") << "unreadable" << true;
    }
    void theCoreIsReadFromPlainPrograms() {
        QFETCH(QString, kind);
        QFETCH(bool, hasCore);
        // The CARTWHEEL macros must expand to string literals, since QStringLiteral takes nothing
        // else.
        const QString with = QStringLiteral(CARTWHEEL_ARES_WITH_CORE);
        const QString without = QStringLiteral(CARTWHEEL_ARES_WITHOUT_CORE);
        // Lies neither on PATH nor in Applications: hasNintendo64Core is given the path directly.
        const QString place = m_home->path() + QStringLiteral("/ares");
        QString app = place;
        if (kind == QStringLiteral("with")) {
            app = copyOf(with, place);
        } else if (kind == QStringLiteral("without") || kind == QStringLiteral("unreadable")) {
            // The unreadable case also starts from the program without the core. Only the rule for
            // files that cannot be searched can then give true.
            app = copyOf(without, place);
        } else if (kind == QStringLiteral("appimage")) {
            // An AppImage's runtime is an ELF with "AI" and type 2 at offset 8.
            app = copyOf(without, place,
                         QByteArray("\x7f"
                                    "ELF\x02\x01\x01\x00"
                                    "AI\x02",
                                    11));
        } else if (kind == QStringLiteral("script")) {
            app = writeProgram(place, true);
        } else {
            // The app here is a folder, and the program is inside it. The expected false shows
            // that the program in the bundle is found and searched.
            app = m_home->path() + QStringLiteral("/ares.app");
            QVERIFY(!copyOf(without, app + QStringLiteral("/Contents/MacOS/ares")).isEmpty());
        }
        QVERIFY(!app.isEmpty());
        if (kind == QStringLiteral("unreadable"))
            QVERIFY(QFile::setPermissions(app, QFile::WriteOwner | QFile::ExeOwner));
        // An account such as root can read the file in spite of its permissions, and then the
        // row's condition cannot be set up.
        if (kind == QStringLiteral("unreadable") && QFile(app).open(QIODevice::ReadOnly))
            QSKIP("running with rights that read every file");
        QCOMPARE(AresInstaller::hasNintendo64Core(app), hasCore);
    }

    void candidatesWithoutTheCoreAreNotOffered() {
        const QString program = copyOf(QStringLiteral(CARTWHEEL_ARES_WITHOUT_CORE),
                                       m_bin->filePath(QStringLiteral("ares")));
        // Listing and choosing are separate: a program without the core stays a candidate and is
        // only left out when one is chosen.
        QCOMPARE(AresInstaller::externalCandidates(), QStringList{program});
        QCOMPARE(AresInstaller::externalApp(), std::nullopt);
        QCOMPARE(AresInstaller::externalAppWithoutCore(), std::optional<QString>(program));
        // The next place that can play is taken instead.
        const QString appImage =
            copyOf(QStringLiteral(CARTWHEEL_ARES_WITH_CORE),
                   m_home->path() + QStringLiteral("/Applications/ares.AppImage"));
        // This copy has the name of an AppImage but not the mark in its header, so it is searched
        // like a plain program and its core is found.
        QCOMPARE(AresInstaller::externalApp(), std::optional<QString>(appImage));
        // Still names the program without the core, even though another candidate can now play.
        QCOMPARE(AresInstaller::externalAppWithoutCore(), std::optional<QString>(program));
    }

    // The distribution's own build, where it is installed.
    void debianAresHasNoCore() {
        if (!DebianAres::isInstalledWithoutCore())
            QSKIP("Debian's ares 126-2 or 126-3 is not installed");
        QCOMPARE(AresInstaller::hasNintendo64Core(DebianAres::program), false);
        // The word Nintendo64 does occur in this program, but within a longer name that has mia
        // and Media before it. A search for the word alone would therefore report a core that is
        // not there.
        QVERIFY(ProgramFormat::containsBytes(DebianAres::program, "N3mia5Media10Nintendo64E")
                    .value_or(false));
        // Names of the N4ares form are present for another core, so the answer false is not due to
        // names having been removed from the program.
        QVERIFY(ProgramFormat::containsBytes(DebianAres::program, "N4ares12SuperFamicom")
                    .value_or(false));
    }

    // The file is read in chunks; a name across the border of two is still found.
    void bytesAreFoundAcrossChunks_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<bool>("found");
        QTest::newRow("inside the first chunk") << 10 << 64 << true;
        // The name has 18 bytes. From 46 it fills bytes 46 to 63, the last one of the first chunk.
        QTest::newRow("ending on the border") << 64 - 18 << 64 << true;
        // Bytes 60 to 63 are in the first chunk and the other 14 in the second, so the end of one
        // chunk must be kept for the next.
        QTest::newRow("across the border") << 60 << 64 << true;
        // Chunks of 7 have borders at 35 and 42, and the name runs from 30 to 47 across both. A
        // chunk is shorter than the name here, so keeping only the last chunk would not be enough.
        QTest::newRow("across two borders, small chunks") << 30 << 7 << true;
        QTest::newRow("one byte per read") << 100 << 1 << true;
        QTest::newRow("at the very end") << 1000 - 18 << 64 << true;
        // From 983 only 17 bytes fit into the 1,000, one too few for a match.
        QTest::newRow("cut off by the end") << 1000 - 17 << 64 << false;
    }
    void bytesAreFoundAcrossChunks() {
        QFETCH(int, at);
        QFETCH(int, chunk);
        QFETCH(bool, found);
        const QByteArray needle = "N4ares10Nintendo64";
        QByteArray bytes(1000, 'x');
        // Replaces no more bytes than there are. At 983 that is 17 bytes with 18 put in, which
        // makes 1,001, and truncate() then cuts off the name's last byte.
        bytes.replace(at, qMin<qsizetype>(needle.size(), bytes.size() - at), needle);
        bytes.truncate(1000);
        const QString path = m_home->path() + QStringLiteral("/bytes");
        QVERIFY(writeFile(path, bytes));
        QCOMPARE(ProgramFormat::containsBytes(path, needle, chunk), std::optional<bool>(found));
        // A file that cannot be read gives no answer at all, which callers can tell from false.
        QCOMPARE(ProgramFormat::containsBytes(m_home->path() + QStringLiteral("/missing"), needle),
                 std::nullopt);
    }

    // Only the parts of a program that hold names are searched: the stand-ins' type names are in
    // their read-only data, Debian's build names its cores in its dynamic symbol strings.
    void namesAreSearchedInTheirSections() {
        const auto withCore = ProgramFormat::elfNameSections(CARTWHEEL_ARES_WITH_CORE);
        QVERIFY(withCore && !withCore->isEmpty());
        const qint64 size = QFileInfo(CARTWHEEL_ARES_WITH_CORE).size();
        qint64 searched = 0;
        for (const ProgramFormat::ByteRange& range : *withCore) {
            // Each range must lie inside the file, since the search reads at these offsets.
            QVERIFY(range.offset >= 0 && range.size >= 0 && range.offset + range.size <= size);
            searched += range.size;
        }
        // The sum stays below the file's size, so the sections really narrow the search; one range
        // over the whole file would fail here.
        QVERIFY(searched < size);
        QCOMPARE(ProgramFormat::containsBytesIn(CARTWHEEL_ARES_WITH_CORE, *withCore,
                                                "N4ares10Nintendo64"),
                 std::optional(true));
        const auto withoutCore = ProgramFormat::elfNameSections(CARTWHEEL_ARES_WITHOUT_CORE);
        QVERIFY(withoutCore);
        // Must be false and not empty: the sections were read and the name is not in them.
        QCOMPARE(ProgramFormat::containsBytesIn(CARTWHEEL_ARES_WITHOUT_CORE, *withoutCore,
                                                "N4ares10Nintendo64"),
                 std::optional(false));
        QVERIFY(AresInstaller::hasNintendo64Core(CARTWHEEL_ARES_WITH_CORE));
        QVERIFY(!AresInstaller::hasNintendo64Core(CARTWHEEL_ARES_WITHOUT_CORE));
        // Returns and does not skip, so the checks above still count as passed where the package
        // is not installed.
        if (!DebianAres::isInstalledWithoutCore()) return;
        const auto debian = ProgramFormat::elfNameSections(DebianAres::program);
        QVERIFY(debian);
        QCOMPARE(
            ProgramFormat::containsBytesIn(DebianAres::program, *debian, "N4ares12SuperFamicom"),
            std::optional(true));
    }

    // A file whose section table cannot be read has no sections to search: the caller then
    // searches it whole.
    void aDamagedElfHasNoNameSections_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray program;
        {
            // The block closes the file once its bytes are in memory; the rows below change copies
            // of them.
            QFile file(CARTWHEEL_ARES_WITH_CORE);
            QVERIFY(file.open(QIODevice::ReadOnly));
            program = file.readAll();
        }
        // Contains the core's name as plain text, but without an ELF header there are no sections
        // to give.
        QTest::newRow("not an ELF") << QByteArray("#!/bin/sh\necho N4ares10Nintendo64\n");
        // 64 bytes are exactly a 64-bit ELF header, so the section table it points to is cut off.
        QTest::newRow("the header alone") << program.left(64);
        QByteArray pastTheEnd = program;
        // In a 64-bit ELF header these 8 bytes hold the offset of the section table. With 7f in
        // each the offset is huge but still positive as a signed number.
        pastTheEnd.replace(0x28, 8, QByteArray(8, '\x7f')); // the section table far away
        QTest::newRow("section table past the end") << pastTheEnd;
        QByteArray badNames = program;
        // These 2 bytes hold the index of the section with the section names. The table itself
        // stays intact, so only the lookup of names fails.
        badNames.replace(0x3e, 2, QByteArray(2, '\xff')); // no such section for the names
        QTest::newRow("names in no section") << badNames;
        QByteArray bigEndian = program;
        // Byte 5 states the byte order, and 2 means big-endian. The other fields keep their order;
        // the mark alone must be enough to turn the file down.
        bigEndian[5] = 2;
        QTest::newRow("big-endian") << bigEndian;
    }
    void aDamagedElfHasNoNameSections() {
        QFETCH(QByteArray, bytes);
        const QString path = m_home->path() + QStringLiteral("/damaged");
        QVERIFY(writeFile(path, bytes));
        // No value, and not an empty list, which would mean that the sections were read and none
        // hold names.
        QCOMPARE(ProgramFormat::elfNameSections(path), std::nullopt);
    }

    void pathWithoutAresHidesOnlyAres() {
        const QString program = onPath(QStringLiteral("ares"));
        const QString tool = onPath(QStringLiteral("some-tool"));
        // Adds the machine's own PATH behind the test folder, because the fake emulator's script
        // needs real tools from it.
        qputenv("PATH", m_bin->path().toUtf8() + ':' + m_savedPath);
        {
            // Hides ares for as long as this object lives, so the checks that depend on it must
            // stay inside the block.
            PathWithoutAres hidden;
            QCOMPARE(AresInstaller::externalCandidates(), QStringList());
            // Compared by canonical path, so the tool also counts as found when it is reached
            // through a link.
            QCOMPARE(QFileInfo(QStandardPaths::findExecutable(QStringLiteral("some-tool")))
                         .canonicalFilePath(),
                     QFileInfo(tool).canonicalFilePath());
            // A fake emulator script still finds its tools (cat, and sleep; the wait below is for
            // its end, so the sleep's length decides nothing).
            const FakeAres fake =
                makeFakeAres(m_home->path(), {.stderrBytes = "ok", .sleepSeconds = 0.1});
            // Started while PATH is changed, so the child process inherits the PATH without ares.
            QProcess process;
            process.start(fake.program, {QStringLiteral("x")});
            QVERIFY(process.waitForFinished(patienceMs()));
            QCOMPARE(process.exitCode(), 0);
            QCOMPARE(process.readAllStandardError(), QByteArray("ok"));
            QVERIFY(fake.finished());
        }
        // Past the end of the block PATH is as it was, and the program in the test folder is again
        // found first.
        QCOMPARE(AresInstaller::externalApp(), std::optional<QString>(program));
    }
};

// Runs without a display; the core application it creates is enough for QProcess and its wait.
QTEST_GUILESS_MAIN(TestAresOnPath)
#include "tst_aresonpath.moc"
