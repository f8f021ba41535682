// The Linux column of the emulator install: the community AppImage release, the file that
// becomes "Ares/ares.AppImage", and which copies count as installed.
#include "app/Texts.h"
#include "errors/AppError.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "platform/PlatformError.h"
#include "platform/PlatformFlavor.h"
#include "platform/ServiceAddresses.h"
#include "support/DiskState.h"
#include "support/FakeAres.h"
#include "support/FakeReleaseList.h"
#include "support/FakeServer.h"
#include "support/RunTask.h"
#include "support/ServedHome.h"
#include "support/TestHome.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>
#include <filesystem>
#include <memory>
#include <sys/statvfs.h>

namespace {

// The text differs by version, so reading an installed file back tells which release it came from.
// program(146) gives a two-line shell script that ends in "echo ares v146". The "#!/bin/sh" line
// matters: the installer checks that a download can run here, and a script for an existing
// interpreter passes.
QByteArray program(int version) {
    return "#!/bin/sh\necho ares v" + QByteArray::number(version) + "\n";
}

// The download address ends in the asset's own name, so a test can work out the expected address
// from the name it expects to be chosen.
QJsonObject asset(const QString& name, qint64 size = 1000) {
    return {{"name", name},
            {"size", size},
            {"browser_download_url", QStringLiteral("https://files.example/") + name}};
}

// Replaces the whole mode instead of adding to it, so the file ends up as exactly 0755 whatever it
// had before.
void makeExecutable(const QString& path) {
    std::filesystem::permissions(path.toStdString(), std::filesystem::perms(0755));
}

// Keeps just the mode bits, so the result compares directly with an octal literal such as 0755.
int modeOf(const QString& path) {
    return int(std::filesystem::status(path.toStdString()).permissions() &
               std::filesystem::perms::mask);
}

// An ELF header whose machine field is `machine` (little-endian); the rest is this program's.
QByteArray elfFor(quint16 machine) {
    // Starting from a real header keeps everything but the machine field valid, so a refusal can
    // be put down to that field. For machine 183 (0xb7), byte 18 becomes b7 and byte 19 becomes
    // 00. The result is empty if the program's own file cannot be opened.
    QFile self(QStringLiteral("/proc/self/exe"));
    if (!self.open(QIODevice::ReadOnly)) return {};
    QByteArray head = self.read(64);
    head[18] = char(machine & 0xff);
    head[19] = char(machine >> 8);
    return head;
}

// The ELF machine number of this program.
quint16 ownMachine() {
    // Reads the same two bytes that elfFor writes, low byte first. The quint8 casts are needed
    // where char is signed: a low byte of 0xb7 would otherwise widen to a negative number and fill
    // the high byte with ones. Returns 0 when the file cannot be opened.
    QFile self(QStringLiteral("/proc/self/exe"));
    if (!self.open(QIODevice::ReadOnly)) return 0;
    const QByteArray own = self.read(20);
    return quint16(quint8(own[18]) | quint8(own[19]) << 8);
}

// The seed is fixed, so a failing row can be run again with the same bytes. The buffer starts
// uninitialized, which is fine because its length is a multiple of four: 4096 / 4 = 1024 words
// cover it completely.
QByteArray randomBytes() {
    QByteArray bytes(4096, Qt::Uninitialized);
    QRandomGenerator generator(18);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    bytes[0] = '\x8f'; // never text, whatever the seed gives
    return bytes;
}

} // namespace

// Tests publish a release on the fake server, run the real installer against it and then look at
// the support folder. The home and the server are opened in init() and closed in cleanup() around
// each test, whereas the Linux flavor is set once for the whole run.
class TestLinuxInstall : public QObject, ServedHome {
    Q_OBJECT

    void answer(const QJsonArray& assets, const QString& tag = QStringLiteral("v147")) {
        // A single release object and not an array, as the "latest release" request expects. Only
        // the tag and the assets are filled in.
        const QJsonObject release{{"tag_name", tag}, {"assets", assets}};
        m_server->on("GET", kLinuxReleaseListPath,
                     FakeServer::json(QJsonDocument(release).toJson()));
    }
    // Serves `bytes` as the AppImage of `version` and describes it as the release list would.
    AresRelease publish(int version, const QByteArray& bytes) {
        // Size and checksum are computed from the served bytes, so the download passes the
        // integrity checks whatever the content, even when it is empty. A test that wants a
        // damaged download changes the returned description afterwards. Version 147 gives the tag
        // "v147" and the path "/dl/ares-v147.AppImage".
        const QString path = QStringLiteral("/dl/ares-v%1.AppImage").arg(version);
        FakeServer::Response response;
        response.body = bytes;
        m_server->on("GET", path, response);
        return {QStringLiteral("v%1").arg(version),
                QStringLiteral("ares-v%1-anylinux-x86_64.AppImage").arg(version),
                m_server->url(path), bytes.size(),
                QString::fromLatin1(
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())};
    }
    // Waits for the install to finish and returns either its value or its error. No progress
    // callback is passed, and the cancel handle is not kept, so these installs cannot be cancelled
    // from a test.
    static TaskOutcome<QString> install(const AresRelease& release) {
        return runTask(AresInstaller::install(release, {}, makeCancelHandle()));
    }
    // A successful install also returns this path as its value.
    static QString installedFile() {
        return Paths::inSupport(QStringLiteral("Ares/ares.AppImage"));
    }
    static QStringList supportEntries() {
        // Names that start with a dot are dropped, so a comparison with this list says nothing
        // about hidden entries. The order of the names counts in such a comparison.
        QStringList names = entryNames(Paths::support());
        names.removeIf([](const QString& n) { return n.startsWith(u'.'); });
        return names;
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        Platform::setFlavor(PlatformFlavor::Linux);
    }
    void init() {
        QVERIFY(openServedHome());
        serveGithubApi();
    }
    void cleanup() { closeServedHome(); }

    // The last bytes of a disk, at the swap: with nothing to spare the copy's own tag cannot
    // be written and the new copy goes at once; with a page to spare the copy is installed but
    // the version file cannot be written, and the copy's own tag tells what is installed; with
    // more, everything is written.
    void lastBytesOfTheDisk_data() {
        // `sparePages` is the room left when the swap begins, before the copy's own tag is
        // written. `recorded` is what the version file reads as afterwards: still "v1" when the
        // update failed, empty when the tag took the last page, "v2" when both files fitted.
        QTest::addColumn<int>("sparePages");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("recorded");
        QTest::newRow("nothing to spare") << 0 << false << QByteArray("v1");
        QTest::newRow("4 KB to spare") << 1 << true << QByteArray();
        QTest::newRow("64 KB to spare") << 16 << true << QByteArray("v2");
    }
    // Works in two passes on equal disks. The first pass runs the update with plenty of room and
    // measures what is free at the swap; the second fills the disk by that figure less the spare
    // pages and repeats the update. Both passes must install the same bytes, or the measured
    // figure would not hold for the second.
    void lastBytesOfTheDisk() {
        QFETCH(int, sparePages);
        QFETCH(bool, installed);
        QFETCH(QByteArray, recorded);
        // A tmpfs hands out space in whole pages, so even a tag of a few bytes uses up 4096.
        constexpr qint64 page = 4096;
        // Counts the blocks open to unprivileged users, in units of f_frsize. Both factors are
        // widened to 64 bits before they are multiplied. A failed call gives -1.
        const auto freeBytes = [] {
            struct statvfs disk {};
            return ::statvfs(QFile::encodeName(Paths::support()).constData(), &disk) == 0
                       ? qint64(disk.f_bavail) * qint64(disk.f_frsize)
                       : qint64(-1);
        };
        // True while a small disk lies over the support folder. The guard below reads it, so that
        // a check that fails and returns early still unmounts the disk, and does so before
        // cleanup() closes the home.
        bool mounted = false;
        const auto unmount = qScopeGuard([&] {
            if (mounted) QProcess::execute(QStringLiteral("umount"), {Paths::support()});
        });
        // A small disk as the support folder, with version 1 installed.
        const QByteArray second = program(2) + "#" + QByteArray(256 * 1024, 'p') + "\n";
        // Mounts 4 MB, which is 1024 pages, over the support folder and installs version 1 on it.
        // The folder must exist before the mount. A false result skips the test on the first pass
        // but fails it on the second, where mounting is already known to work.
        const auto freshDisk = [&] {
            if (!QDir().mkpath(Paths::support())) return false;
            mounted = QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=4m",
                                                                  "tmpfs", Paths::support()}) == 0;
            return mounted && install(publish(1, program(1))).value.has_value();
        };
        if (!freshDisk())
            QSKIP("The last bytes of a disk need a small tmpfs, and mounting one is not allowed "
                  "here (needs root and mount rights).");
        // A first update measures what the disk has left as the swap begins: its first step
        // writes the copy's own tag, one page.
        qint64 atSwap = -1;
        // The step is reported after the write, when the tag's page is already gone, so one page
        // is added back to get the room before it. With 900 pages free in the observer, atSwap
        // becomes 901 pages. The test for a negative value keeps the first match and ignores later
        // writes with the same prefix.
        DiskSteps::setObserver([&](const QString& step) {
            if (atSwap < 0 && step.startsWith(u"wrote .ares-version.txt."))
                atSwap = freeBytes() + page;
        });
        QVERIFY(install(publish(2, second)).value);
        // The observer refers to local variables of this test, so it is taken out as soon as the
        // measurement is done.
        DiskSteps::setObserver({});
        QVERIFY(atSwap > 0);
        // The disk has to go before the home is closed, because a folder that something is mounted
        // on cannot be removed. Clearing `mounted` afterwards keeps the guard from unmounting a
        // second time.
        QCOMPARE(QProcess::execute(QStringLiteral("umount"), {Paths::support()}), 0);
        mounted = false;
        // Closing and reopening by hand gives the second pass a new home and server, so it starts
        // from the same state as the first and not from an installed version 2.
        cleanup();
        init();

        // The same update on a fresh disk, filled to leave `sparePages` at that moment.
        QVERIFY(freshDisk());
        // If atSwap was 901 pages, one spare page means a filler of 900 pages, and no spare pages
        // means a filler of all 901.
        const qint64 filler = atSwap - sparePages * page;
        QFile fill(Paths::inSupport(QStringLiteral("filler")));
        QVERIFY(filler >= 0 && fill.open(QIODevice::WriteOnly));
        QCOMPARE(fill.write(QByteArray(filler, 'f')), filler);
        // Closing passes on whatever QFile still buffers, so the space is really taken before the
        // update starts.
        fill.close();
        const auto outcome = install(publish(2, second));
        if (installed) {
            QVERIFY(outcome.value);
            QCOMPARE(readFile(installedFile()), second);
        } else {
            // The failure must surface as the out-of-space error itself, and version 1 must still
            // be the copy in place.
            const auto error = outcome.errorAs<PlatformError>();
            QVERIFY(error);
            QCOMPARE(error->code(), qint64(CocoaError::fileWriteOutOfSpace));
            QCOMPARE(readFile(installedFile()), program(1));
        }
        // Holds for success and failure alike: the folder the new copy was prepared in is renamed
        // into place or removed.
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresNewName)));
        QCOMPARE(readFile(Paths::inSupport(Paths::versionFileName)), recorded);
        // What is installed is known either way: from the file, or from the copy itself.
        QCOMPARE(AresInstaller::installedVersion(),
                 std::optional<QString>(installed ? QStringLiteral("v2") : QStringLiteral("v1")));
    }

    void asksTheConfiguredRepository() {
        QCOMPARE(AresInstaller::latestURL(), m_server->url(kLinuxReleaseListPath));
        // Changes one field of a copy of the current addresses, so the API address still points at
        // the fake server. The next call of latestURL() already uses the new repository.
        ServiceAddresses addresses = ServiceAddresses::current();
        addresses.linuxReleases = QStringLiteral("someone/ares-builds");
        ServiceAddresses::setCurrent(addresses);
        QCOMPARE(AresInstaller::latestURL(),
                 m_server->url(QStringLiteral("/repos/someone/ares-builds/releases/latest")));
    }

    void choosesThisMachinesAppImage_data() {
        QTest::addColumn<QString>("arch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("x86_64") << "x86_64"
                                << "ares-v147-anylinux-x86_64.AppImage";
        QTest::newRow("aarch64") << "aarch64"
                                 << "ares-v147-anylinux-aarch64.AppImage";
    }
    void choosesThisMachinesAppImage() {
        QFETCH(QString, arch);
        QFETCH(QString, expected);
        // The order is chosen to catch loose matching. The .zsync names contain the complete
        // AppImage names and come first, and the aarch64 file comes before the x86_64 one, so
        // neither a substring search nor taking the first AppImage would pass both rows.
        answer({asset("ares-v147-anylinux-x86_64.AppImage.zsync"),
                asset("ares-v147-anylinux-aarch64.AppImage.zsync"),
                asset("ares-macos-universal.zip"), asset("ares-v147-anylinux-aarch64.AppImage", 41),
                asset("ares-v147-anylinux-x86_64.AppImage", 42)});
        // The architecture is passed in explicitly, so both rows run on any machine.
        const auto outcome = runTask(AresInstaller::fetchLatest(
            ReleaseSource::forLinux(QStringLiteral("pkgforge-dev/ares-emu-appimage"), arch),
            makeCancelHandle()));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->assetName, expected);
        QCOMPARE(outcome.value->tag, QStringLiteral("v147"));
        QCOMPARE(outcome.value->downloadURL,
                 QUrl(QStringLiteral("https://files.example/") + expected));
    }

    // Here no source is given, so the installer has to take the architecture from the platform.
    // The .zsync file is again listed first as a decoy.
    void theRunningMachineDecides() {
        const QString name =
            QStringLiteral("ares-v147-anylinux-%1.AppImage").arg(Platform::machineArch());
        answer({asset(name + QStringLiteral(".zsync")), asset(name)});
        const auto outcome = runTask(AresInstaller::fetchLatest(makeCancelHandle()));
        QVERIFY(outcome.value);
        QCOMPARE(outcome.value->assetName, name);
    }

    void noDownloadForThisComputer() {
        // Only case-exact "-{arch}.AppImage" endings count.
        answer({asset("ares-v147-anylinux-x86_64.AppImage.zsync"),
                asset("ares-v147-anylinux-x86_64.appimage"), asset("ares-v147-x86_64.AppImage.tar"),
                asset("ares-v147-anylinux-riscv64x.AppImage")});
        // Two names carry a further suffix after ".AppImage", one has the ending in lower case and
        // one is for another architecture. None of them ends in "-x86_64.AppImage".
        const auto outcome = runTask(AresInstaller::fetchLatest(
            ReleaseSource::forLinux(QStringLiteral("pkgforge-dev/ares-emu-appimage"),
                                    QStringLiteral("x86_64")),
            makeCancelHandle()));
        const auto error = outcome.errorAs<AppError>();
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("The latest Ares release (v147) has no download "
                                                  "for this computer (Linux x86_64)."));
        // The details list the name of each asset in the release's own order, one per line,
        // including those that are no AppImage at all.
        QCOMPARE(error->details(), QStringLiteral("ares-v147-anylinux-x86_64.AppImage.zsync\n"
                                                  "ares-v147-anylinux-x86_64.appimage\n"
                                                  "ares-v147-x86_64.AppImage.tar\n"
                                                  "ares-v147-anylinux-riscv64x.AppImage"));
    }

    void firstInstallThenUpdateThenRollback() {
        const auto first = install(publish(146, program(146)));
        QVERIFY(first.value);
        QCOMPARE(*first.value, installedFile());
        QCOMPARE(readFile(installedFile()), program(146));
        // The served bytes carry no file mode, so the executable bits have to come from the
        // installer.
        QCOMPARE(modeOf(installedFile()), 0755);
        QCOMPARE(readFile(Paths::inSupport(Paths::versionFileName)), QByteArray("v146"));
        QCOMPARE(supportEntries(), (QStringList{"Ares", "ares-version.txt"}));
        QCOMPARE(AresInstaller::installedApp(), std::optional<QString>(installedFile()));

        // The update moves version 146 aside to "Ares-old" instead of deleting it; the rollback
        // below depends on that copy.
        const auto second = install(publish(147, program(147)));
        QVERIFY(second.value);
        QCOMPARE(readFile(installedFile()), program(147));
        QCOMPARE(readFile(Paths::inSupport(QStringLiteral("Ares-old/ares.AppImage"))),
                 program(146));
        QCOMPARE(readFile(Paths::inSupport(Paths::versionFileName)), QByteArray("v147"));
        QCOMPARE(supportEntries(), (QStringList{"Ares", "Ares-old", "ares-version.txt"}));

        // The old copy moves back to "Ares" with its mode intact, and the version follows it.
        // Version 147 is not kept, so "Ares-old" is gone from the folder afterwards.
        QVERIFY(AresInstaller::rollback());
        QCOMPARE(readFile(installedFile()), program(146));
        QCOMPARE(modeOf(installedFile()), 0755);
        QCOMPARE(AresInstaller::installedVersion(), std::optional<QString>("v146"));
        QCOMPARE(supportEntries(), (QStringList{"Ares", "ares-version.txt"}));
    }

    // Takes the two integrity checks one at a time, with version 146 installed beforehand so that
    // there is something to lose.
    void damagedDownloadChangesNothing() {
        QVERIFY(install(publish(146, program(146))).value);
        AresRelease release = publish(147, program(147));
        // program(147) is 25 bytes long, so the release now promises 26 while 25 arrive, and the
        // size check reports the download.
        release.size += 1;
        auto outcome = install(release);
        auto error = outcome.errorAs<AppError>();
        QVERIFY(error);
        QVERIFY(error->message().startsWith(QStringLiteral("The Ares download is damaged (got ")));

        // Publishing again restores the right size, so the download gets past the size check and
        // the checksum alone is wrong.
        release = publish(147, program(147));
        release.sha256 = QString(64, u'0');
        outcome = install(release);
        error = outcome.errorAs<AppError>();
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("The Ares download is damaged (its checksum does "
                                                  "not match). Please try again."));
        QCOMPARE(readFile(installedFile()), program(146));
        QCOMPARE(supportEntries(), (QStringList{"Ares", "ares-version.txt"}));
    }

    // A download that cannot run here is refused before the swap: the copy in "Ares" (if any)
    // stays and plays next, the version file is unchanged and nothing new is left behind.
    void refusesADownloadThatIsNoProgram_data() {
        // Chooses an ELF machine this computer is not: on x86_64 (62) the row uses 183, aarch64;
        // on any other machine it uses 62. The expected text is chosen by the same flag, so the
        // two stay in step.
        const bool onX86 = ownMachine() == 62;
        QTest::addColumn<bool>("update");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("found");
        const QByteArray random = randomBytes();
        // `found` completes the sentence "The downloaded file is ...". publish() describes each of
        // these files truthfully, so the size and checksum checks pass and the refusal has to come
        // from looking at the content. That includes the empty file, whose promised size is 0.
        const struct {
            const char* name;
            QByteArray bytes;
            QString found;
        } cases[] = {
            {"HTML page", "<!DOCTYPE html>\n<html><body>502 Bad Gateway</body></html>\n",
             "text that starts with <!DOCTYPE html>"},
            {"random bytes", random,
             "a file that starts with the bytes " + QString::fromLatin1(random.left(8).toHex(' '))},
            {"ELF for another machine", elfFor(onX86 ? 183 : 62),
             QStringLiteral("an ELF program for %1").arg(onX86 ? "aarch64" : "x86_64")},
            {"script for a missing interpreter", "#!/nonexistent/bin/sh -e\necho hi\n",
             "a script for /nonexistent/bin/sh, which does not exist"},
            {"empty file", QByteArray(), "an empty file"},
        };
        for (const auto& c : cases) {
            // Runs each case without and with a copy already installed, giving row names such as
            // "HTML page, update". The two situations differ in the message shown and in what must
            // still be there afterwards.
            for (const bool update : {false, true})
                QTest::addRow("%s, %s", c.name, update ? "update" : "first install")
                    << update << c.bytes << c.found;
        }
    }
    void refusesADownloadThatIsNoProgram() {
        QFETCH(bool, update);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, found);
        if (update) QVERIFY(install(publish(146, program(146))).value);
        // Taken after the optional first install, so the comparison below covers the existing copy
        // and its version file as well as anything the refused download might leave.
        const QStringList before = treeOf(Paths::support());

        const auto outcome = install(publish(147, bytes));
        const auto error = outcome.errorAs<AppError>();
        QVERIFY(error);
        // The message depends on whether a working copy remains to play with, while the details
        // name what was found in both situations.
        QCOMPARE(error->message(),
                 update ? Texts::notAProgramKept : Texts::notAProgramNothingInstalled);
        QCOMPARE(error->details(), QStringLiteral("The downloaded file is %1.").arg(found));
        QCOMPARE(treeOf(Paths::support()), before);
        if (update) {
            QCOMPARE(AresInstaller::installedApp(), std::optional<QString>(installedFile()));
            QCOMPARE(readFile(installedFile()), program(146));
            QCOMPARE(AresInstaller::installedVersion(), std::optional<QString>("v146"));
        } else {
            QVERIFY(!AresInstaller::installedApp());
            QVERIFY(!AresInstaller::installedVersion());
        }
    }

    // What earlier versions left in "Ares" counts only when it can run on this machine.
    void whatCountsAsInstalled_data() {
        // The layouts are a lone AppImage with or without its executable bit, a bundle whose inner
        // program is replaced by the given bytes, and an empty support folder.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<bool>("counts");
        QTest::newRow("AppImage script") << "appimage" << QByteArray("#!/bin/sh\n") << true;
        QTest::newRow("AppImage for another machine") << "appimage" << elfFor(0x2b) << false;
        QTest::newRow("AppImage not executable")
            << "appimage-noexec" << QByteArray("#!/bin/sh\n") << false;
        QTest::newRow("bundle with a script") << "bundle" << QByteArray("#!/bin/sh\n") << true;
        // The length is given because the bytes contain zeros. Without it the array would end at
        // the first zero, after five bytes.
        QTest::newRow("bundle with a macOS binary")
            << "bundle" << QByteArray("\xcf\xfa\xed\xfe\x0c\x00\x00\x01", 8) << false;
        QTest::newRow("bundle with an ELF for another machine")
            << "bundle" << elfFor(0x2b) << false;
        QTest::newRow("nothing") << "none" << QByteArray() << false;
    }
    void whatCountsAsInstalled() {
        QFETCH(QString, layout);
        // Inside this method `program` is the fetched column and hides the helper function of the
        // same name.
        QFETCH(QByteArray, program);
        QFETCH(bool, counts);
        const QString ares = Paths::inSupport(Paths::aresName);
        QString path;
        // Both AppImage rows write the same file at the same path; the one named "appimage-noexec"
        // just skips the executable bit, so that bit alone decides between them.
        if (layout.startsWith(QStringLiteral("appimage"))) {
            path = ares + QStringLiteral("/ares.AppImage");
            QVERIFY(writeFile(path, program));
            if (layout == QStringLiteral("appimage")) makeExecutable(path);
        } else if (layout == QStringLiteral("bundle")) {
            // The row's bytes go into the program inside the bundle, but the path expected back is
            // the bundle itself.
            const FakeAres fake = makeFakeAres(ares + QStringLiteral("/ares-v140"));
            QVERIFY(writeFile(fake.program, program));
            path = fake.bundle;
        }
        QCOMPARE(AresInstaller::installedApp(),
                 counts ? std::optional<QString>(path) : std::nullopt);
    }

    void anElfForThisMachineCounts() {
        // A real program of this machine, as a distribution's ares would be.
        const QString ares = Paths::inSupport(QStringLiteral("Ares/ares.AppImage"));
        // QFile::copy does not create folders, so "Ares" has to exist first. The copy keeps the
        // permissions of the running test program and is therefore executable without a further
        // step.
        QVERIFY(QDir().mkpath(QFileInfo(ares).path()));
        QVERIFY(QFile::copy(QStringLiteral("/proc/self/exe"), ares));
        QCOMPARE(AresInstaller::installedApp(), std::optional<QString>(ares));
        // The same in a bundle.
        QVERIFY(QFile::remove(ares));
        const FakeAres fake = makeFakeAres(Paths::inSupport(Paths::aresName));
        // QFile::copy refuses to overwrite an existing file, so the fake program has to be removed
        // before the real one takes its place.
        QVERIFY(QFile::remove(fake.program));
        QVERIFY(QFile::copy(QStringLiteral("/proc/self/exe"), fake.program));
        QCOMPARE(AresInstaller::installedApp(), std::optional<QString>(fake.bundle));
    }

    void theMacColumnIsUnchanged() {
        Platform::setFlavor(PlatformFlavor::Mac);
        const FakeAres fake = makeFakeAres(Paths::inSupport(Paths::aresName));
        QVERIFY(QFile::remove(fake.program));
        // The same foreign ELF makes a bundle not count in the Linux rows above, so the difference
        // here comes from the flavor alone.
        QVERIFY(writeFile(fake.program, elfFor(0x2b)));
        // On macOS a bundle counts by its name alone; launching finds out the rest.
        QCOMPARE(AresInstaller::installedApp(), std::optional<QString>(fake.bundle));
        QCOMPARE(AresInstaller::latestURL(),
                 m_server->url(QStringLiteral("/repos/ares-emulator/ares/releases/latest")));
        // The flavor is shared by the whole process and init() does not set it, so it has to be
        // put back here.
        Platform::setFlavor(PlatformFlavor::Linux);
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLinuxInstall)
#include "tst_linuxinstall.moc"
