// Installing an emulator release from a fake file host, with the support folder checked after
// every way out.
#include "app/Texts.h"
#include "errors/AppError.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "platform/PlatformError.h"
#include "support/DiskState.h"
#include "support/ExpectPlatformError.h"
#include "support/FakeServer.h"
#include "support/PublishedRelease.h"
#include "support/ReleaseZip.h"
#include "support/RunTask.h"
#include "support/ServedHome.h"
#include "support/TestHome.h"
#include "support/TestTls.h"
#include "support/ZipBuilder.h"

#include <QFileSystemWatcher>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

// The unpacking failures that share this sentence differ only in their details text, so the
// "hostile" row is also checked against `error->details()`.
const QString kDamaged = QStringLiteral("Could not unpack Ares. The download may be damaged.");
const QString kNoApp =
    QStringLiteral("The Ares download did not contain ares.app. Please try again.");

QString inSupport(const QString& name) {
    return Paths::inSupport(name);
}

} // namespace

// One fixture for every way an install can end. `init` gives each test function, and each data
// row, its own server, support folder and archive folder, and `cleanup` takes them away again, so
// no row sees what another left on disk. The private base `ServedHome` supplies `m_server` and the
// calls that open and close it. Most tests publish an archive, run `install` to its outcome, then
// compare the support folder by name.
class TestInstall : public QObject, ServedHome {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_files;
    // Folders mounted by the running test, newest first. `cleanup` unmounts from the front, so a
    // mount made inside an earlier one is released before the one that holds it.
    QStringList m_mounted;

    // Takes the file as it is, so a test can offer an archive `makeReleaseZip` would not build,
    // such as plain garbage.
    AresRelease publishFile(const QString& file, int version) {
        return publishRelease(*m_server, file, version);
    }
    AresRelease publish(int version, const ReleaseZipOptions& options = {}) {
        // The version is part of the file name, so version 2 becomes "ares-v2.zip" and versions 1
        // to 3 can be on offer side by side. Publishing the same version twice in one test writes
        // to the same path.
        const QString file = m_files->filePath(QStringLiteral("ares-v%1.zip").arg(version));
        makeReleaseZip(file, version, options);
        return publishFile(file, version);
    }

    // Runs an install to its end and returns the outcome, so tests can read `finished`, `error`
    // and `value` in a straight line. Mind the order of the arguments: the token comes before the
    // progress callback here, while `AresInstaller::install` takes them the other way round.
    static TaskOutcome<QString> install(const AresRelease& release,
                                        CancelHandle cancel = makeCancelHandle(),
                                        ProgressCallback progress = {}) {
        return runTask(AresInstaller::install(release, std::move(progress), std::move(cancel)));
    }
    static QStringList supportEntries() { return entryNames(Paths::support()); }
    // The release folders inside one emulator folder, e.g. {"ares-v2"}.
    // What a copy holds, without the hidden record of its version.
    static QStringList copyIn(const QString& name) {
        QStringList names = entryNames(inSupport(name));
        // Dropping names that start with a dot hides ".ares-version.txt", so an ordinary copy of
        // version 1 compares equal to just {"ares-v1"}.
        names.removeIf([](const QString& n) { return n.startsWith(u'.'); });
        return names;
    }
    // The raw bytes, so comparisons with "v1" are exact and a trailing newline would fail them.
    static QByteArray versionFile() { return readFile(inSupport(Paths::versionFileName)); }

    // A small tmpfs at `folder`: a folder that cannot be renamed or removed, or a disk that
    // fills up. False where mounting is not allowed.
    bool mountSmallDisk(const QString& folder, const QString& size) {
        // The mount needs an existing folder to sit on. Where mounting is then refused, the empty
        // folder stays behind, which is why callers skip the test on false instead of carrying on.
        if (!QDir().mkpath(folder)) return false;
        const QStringList arguments = {"-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder};
        if (QProcess::execute(QStringLiteral("mount"), arguments) != 0) return false;
        // Recorded only once the mount has worked, so `cleanup` does not try to unmount a plain
        // folder.
        m_mounted.prepend(folder);
        return true;
    }

    // Changes the kept bytes of a broken download the way a disk or another program might.
    static bool damageKeptPart(const QString& path, const QString& how) {
        const QByteArray name = QFile::encodeName(path);
        struct stat before {};
        if (::stat(name.constData(), &before) != 0) return false;
        // Taken before anything is touched, with nanoseconds, because reading or writing the file
        // below would move these times on.
        timespec times[2] = {before.st_atim, before.st_mtim};
        if (how == "copy") {
            // Made while the original still exists, so it cannot reuse its inode; same time.
            const QString copy = path + ".copy";
            // The order matters: the copy gets the old times first and is then renamed over the
            // original. A rename keeps the file's own modification time, so name, bytes and time
            // all match the kept part and only the file's identity differs.
            return writeFile(copy, readFile(path)) &&
                   ::utimensat(AT_FDCWD, QFile::encodeName(copy).constData(), times, 0) == 0 &&
                   ::rename(QFile::encodeName(copy).constData(), name.constData()) == 0;
        }
        if (how == "overwrite") {
            QFile file(path);
            // ReadWrite opens without truncating, so everything before the 1 MiB mark stays as it
            // was and only 152 bytes from there on change. The caller has already checked that the
            // kept part is at least that long.
            if (!file.open(QIODevice::ReadWrite) || !file.seek(1024 * 1024) ||
                file.write(QByteArray(152, '\xAA')) != 152)
                return false;
            // Closing flushes the buffered write. If it were still pending when the times are set
            // below, it would land afterwards and move the modification time on again.
            file.close();
        }
        // "overwrite" puts the time back; "touch" moves it on by a second.
        if (how == "touch") times[1].tv_sec += 1;
        // For "overwrite" this restores the saved modification time, for "touch" it sets one a
        // second later. The file's change time cannot be set this way, and the kernel moves it on
        // in both cases.
        return ::utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
    }

    // Version 1 installed the ordinary way, so failures have something to leave alone.
    bool installFirst() {
        // Checks the folder as well as the outcome, so a test that goes on to compare "before" and
        // "after" starts from a copy that is really there.
        const auto outcome = install(publish(1));
        return outcome.value.has_value() && copyIn("Ares") == QStringList{"ares-v1"};
    }

private slots:
    // Qt Test runs this once, ahead of the first `init`, so the names and the trusted authority
    // are in place before a server with a trusted certificate is opened.
    void initTestCase() {
        useTestApplicationNames();
        trustTestAuthority();
    }

    // Qt Test calls this before each test function and again before each data row.
    void init() {
        QVERIFY(openServedHome(FakeServer::Tls::Trusted));
        m_files = std::make_unique<QTemporaryDir>();
    }

    void cleanup() {
        // Unmounting comes first, since a folder that still holds a mount point cannot be deleted
        // with the rest of the test's files. Qt Test also calls `cleanup` after a test that failed
        // or was skipped, so mounts do not outlive either.
        for (const QString& point : m_mounted)
            QProcess::execute(QStringLiteral("umount"), {point});
        m_mounted.clear();
        m_files.reset();
        closeServedHome();
    }

    void firstInstallFollowsARedirectOverHttps() {
        const AresRelease published = publish(1);
        AresRelease release = published;
        // Only the address changes. Size and checksum still describe the archive behind the
        // redirect, so the install succeeds only if the redirect is followed to the real file.
        release.downloadURL = m_server->url("/releases/latest.zip");
        m_server->on("GET", "/releases/latest.zip", FakeServer::redirect(published.downloadURL));
        QList<qint64> written;

        const auto outcome = install(release, makeCancelHandle(),
                                     [&written](qint64 bytes, qint64) { written << bytes; });
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.error);
        QCOMPARE(*outcome.value, inSupport("Ares/ares-v1/ares.app"));
        QCOMPARE(supportEntries(), QStringList({"Ares", "ares-version.txt"}));
        QCOMPARE(versionFile(), QByteArray("v1"));
        QCOMPARE(AresInstaller::installedVersion(), std::optional<QString>("v1"));
        QVERIFY(!written.isEmpty());
        // The last progress report must equal the full archive size, so a progress bar can reach
        // its end.
        QCOMPARE(written.last(), release.size);

        const QStringList paths = {"/releases/latest.zip", "/dl/ares-v1.zip"};
        // Exactly two requests: the redirect and the archive itself. The loop checks both, so the
        // User-Agent has to survive the hop to the second address.
        QCOMPARE(m_server->requests().size(), 2);
        for (int i = 0; i < 2; ++i) {
            const FakeServer::Request request = m_server->requests().at(i);
            QCOMPARE(request.path, paths.at(i).toUtf8());
            QCOMPARE(request.method, QByteArray("GET"));
            QCOMPARE(request.header("User-Agent"), QByteArray("RivvetPlayer"));
        }

        const QString contents = *outcome.value + "/Contents";
        QVERIFY(QFileInfo(contents + "/MacOS/ares").isExecutable());
        // The link must be unpacked as a link with its relative target, not as a copy of the
        // program. The next check reads through it, which fails if the target does not resolve
        // from Resources.
        QCOMPARE(treeOf(contents + "/Resources"), QStringList({"ares-link -> ../MacOS/ares"}));
        QCOMPARE(readFile(contents + "/Resources/ares-link"), readFile(contents + "/MacOS/ares"));
    }

    // Walks through three versions. After version 2, "Ares" holds v2 and "Ares-old" holds v1.
    // After version 3 they hold v3 and v2, and v1 is gone, so the support folder does not grow
    // with each update.
    void updatesKeepOnePreviousCopy() {
        QVERIFY(installFirst());
        QCOMPARE(supportEntries(), QStringList({"Ares", "ares-version.txt"}));

        auto outcome = install(publish(2));
        QCOMPARE(outcome.value, std::optional<QString>(inSupport("Ares/ares-v2/ares.app")));
        QCOMPARE(supportEntries(), QStringList({"Ares", "Ares-old", "ares-version.txt"}));
        QCOMPARE(copyIn("Ares"), QStringList({"ares-v2"}));
        QCOMPARE(copyIn("Ares-old"), QStringList({"ares-v1"}));
        QCOMPARE(versionFile(), QByteArray("v2"));

        outcome = install(publish(3));
        QCOMPARE(outcome.value, std::optional<QString>(inSupport("Ares/ares-v3/ares.app")));
        QCOMPARE(supportEntries(), QStringList({"Ares", "Ares-old", "ares-version.txt"}));
        QCOMPARE(copyIn("Ares"), QStringList({"ares-v3"}));
        QCOMPARE(copyIn("Ares-old"), QStringList({"ares-v2"}));
        QCOMPARE(versionFile(), QByteArray("v3"));
    }

    void rollbackPutsThePreviousTagBack() {
        QVERIFY(installFirst());
        QVERIFY(install(publish(2)).value);
        QVERIFY(AresInstaller::rollback());
        QCOMPARE(copyIn("Ares"), QStringList({"ares-v1"}));
        QCOMPARE(versionFile(), QByteArray("v1"));
        QCOMPARE(AresInstaller::installedVersion(), std::optional<QString>("v1"));
        // "Ares-old" has gone because the previous copy was moved back, not duplicated. Version 2
        // is not kept either, so there is nothing left to roll back to.
        QCOMPARE(supportEntries(), QStringList({"Ares", "ares-version.txt"}));
    }

    void rollbackToACopyOfUnknownVersionForgetsTheTag() {
        QVERIFY(installFirst());
        // The version is recorded twice, beside the copy and hidden inside it. Both have to go
        // before the copy counts as one of unknown version; the update that follows then sets it
        // aside without a tag.
        QFile::remove(inSupport("ares-version.txt"));
        QFile::remove(inSupport("Ares/.ares-version.txt"));
        QVERIFY(install(publish(2)).value);
        QCOMPARE(versionFile(), QByteArray("v2"));
        QVERIFY(AresInstaller::rollback());
        // No version at all is the right answer here. Still reporting "v2" would name a copy that
        // is no longer installed.
        QCOMPARE(AresInstaller::installedVersion(), std::nullopt);
    }

    void replacesAStaleUnpackFolder() {
        // The left-over sits in "ares-v0" on purpose: if the new release were unpacked on top of
        // it, `copyIn("Ares")` would list "ares-v0" next to "ares-v1".
        QVERIFY(writeFile(inSupport("Ares-new/ares-v0/left-over.txt"), "from a failed install"));
        const auto outcome = install(publish(1));
        QVERIFY(outcome.value.has_value());
        QCOMPARE(supportEntries(), QStringList({"Ares", "ares-version.txt"}));
        QCOMPARE(copyIn("Ares"), QStringList({"ares-v1"}));
    }

    // Each row loosens one thing a release may leave open, and the install must still succeed. A
    // size of zero or less means no size was stated, and an empty checksum means there is none to
    // compare.
    void acceptsWhatTheReleaseDoesNotPin_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("appInAres");
        QTest::newRow("no size given") << "size 0"
                                       << "ares-v2/ares.app";
        QTest::newRow("negative size") << "size -1"
                                       << "ares-v2/ares.app";
        QTest::newRow("no checksum given") << "no sha256"
                                           << "ares-v2/ares.app";
        QTest::newRow("upper-case checksum") << "upper sha256"
                                             << "ares-v2/ares.app";
        // The deepest place where the bundle is still found. Counting from the archive's root:
        // ares-v2 is 1, deeper-3 is 2, deeper-4 is 3, deeper-5 is 4 and ares.app is 5. One level
        // more is a failure row in `failuresChangeNothing`.
        QTest::newRow("ares.app five levels down") << "level 5"
                                                   << "ares-v2/deeper-3/deeper-4/deeper-5/ares.app";
    }
    void acceptsWhatTheReleaseDoesNotPin() {
        QFETCH(QString, change);
        QFETCH(QString, appInAres);
        ReleaseZipOptions options;
        if (change == "level 5") options.appLevel = 5;
        AresRelease release = publish(2, options);
        // These edits come after publishing and touch only the release's description, so the
        // archive on the server is the same good one in each of these rows.
        if (change == "size 0") release.size = 0;
        if (change == "size -1") release.size = -1;
        if (change == "no sha256") release.sha256.clear();
        if (change == "upper sha256") release.sha256 = release.sha256.toUpper();

        const auto outcome = install(release);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value, std::optional<QString>(inSupport("Ares/" + appInAres)));
        QCOMPARE(supportEntries(), QStringList({"Ares", "ares-version.txt"}));
    }

    // Every failure before the swap leaves the support folder exactly as it was.
    void failuresChangeNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message"); // "{size}" stands for the archive's size
        QTest::newRow("one byte short") << "short"
                                        << "The Ares download is damaged (got {size} "
                                           "bytes, expected {size+1}). Please try again.";
        QTest::newRow("checksum differs")
            << "checksum"
            << "The Ares download is damaged (its checksum does not match). Please try again.";
        QTest::newRow("HTTP 404") << "404"
                                  << "The server answered with error 404.";
        QTest::newRow("not a zip") << "garbage" << kDamaged;
        QTest::newRow("hostile entry") << "hostile" << kDamaged;
        QTest::newRow("no ares.app") << "no app" << kNoApp;
        QTest::newRow("ares.app six levels down") << "level 6" << kNoApp;
        QTest::newRow("bundle without its program") << "no program" << Texts::notAProgramKept;
        QTest::newRow("program not executable") << "not executable" << Texts::notAProgramKept;
    }
    void failuresChangeNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // A working copy has to exist first, otherwise an unchanged folder would prove little.
        QVERIFY(installFirst());
        const QStringList before = treeOf(Paths::support());

        AresRelease release;
        // These four kinds need an archive `makeReleaseZip` is not asked for here, so they are
        // built by hand. The others start from a normal release, and the differences are set
        // through its options or on the release afterwards.
        if (kind == "garbage" || kind == "hostile" || kind == "no program" ||
            kind == "not executable") {
            const QString file = m_files->filePath("bad.zip");
            if (kind == "garbage") {
                QVERIFY(writeFile(file, QByteArray(5000, 'G')));
            } else if (kind == "no program") {
                ZipBuilder zip(file);
                // Only a folder entry, so the bundle is found but the program inside it is
                // missing.
                zip.dir("ares-v2/ares.app/Contents/MacOS/");
                QVERIFY(zip.close());
            } else if (kind == "not executable") {
                ZipBuilder zip(file);
                // Mode 0644 has no execute bit: the program is present under the right name, yet
                // cannot be run.
                zip.file("ares-v2/ares.app/Contents/MacOS/ares", "#!/bin/sh\n", 0644);
                QVERIFY(zip.close());
            } else {
                ZipBuilder zip(file);
                // The second entry climbs out of the folder it is unpacked into. One level up from
                // "Ares-new" is the support folder, so the tree comparison at the end would show a
                // stray "evil".
                zip.dir("ares-v2/ares.app/Contents/").file("../evil", "x");
                QVERIFY(zip.close());
            }
            release = publishFile(file, 2);
        } else {
            ReleaseZipOptions options;
            options.withApp = kind != "no app";
            if (kind == "level 6") options.appLevel = 6;
            release = publish(2, options);
        }
        // Remembered before the "short" row raises the stated size. For an archive of 1000 bytes
        // the release then claims 1001, and the message must read "got 1000 bytes, expected 1001".
        const qint64 size = release.size;
        if (kind == "short") release.size += 1;
        if (kind == "checksum") release.sha256 = QString(64, u'0');
        if (kind == "404") release.downloadURL = m_server->url("/dl/missing.zip");

        const auto outcome = install(release);
        QVERIFY(outcome.finished);
        const auto error = outcome.errorAs<AppError>();
        QVERIFY(error.has_value());
        // The archive's size is known only after it has been built, so the rows carry placeholders
        // that are filled in here.
        QCOMPARE(error->message(), QString(message)
                                       .replace("{size+1}", QString::number(size + 1))
                                       .replace("{size}", QString::number(size)));
        if (kind == "hostile")
            QVERIFY2(error->details().contains("refusing"), qPrintable(error->details()));
        if (kind == "no program")
            QCOMPARE(error->details(), "The downloaded ares.app has no program at "
                                       "Contents/MacOS/ares.");
        if (kind == "not executable")
            QCOMPARE(error->details(), "The downloaded ares.app has Contents/MacOS/ares, but it "
                                       "is not an executable file.");
        QCOMPARE(treeOf(Paths::support()), before);
        // Looks one level higher than the tree comparison: the support folder must still be the
        // only entry in its parent, so nothing was written beside it.
        QCOMPARE(entryNames(QFileInfo(Paths::support()).path()), QStringList({"Rivvet64 Player"}));
    }

    // An archive larger than the release says stops at once and leaves nothing, kept part
    // included; without a stated size, 2 GiB is the most an archive may have.
    void oversizedArchiveStopsAtOnce_data() {
        QTest::addColumn<qint64>("listed");
        QTest::addColumn<qint64>("claimed"); // -1: no Content-Length, the body never ends
        QTest::addColumn<QString>("got");    // empty: just past the listed size
        QTest::addColumn<QString>("expected");
        QTest::newRow("endless body") << qint64(40'000) << qint64(-1) << ""
                                      << "40000";
        // The announced length alone is enough to refuse. The message reports all
        // 1,000,000,000,000,000 bytes as "got", a number that could not have come from counting
        // received data.
        QTest::newRow("huge Content-Length")
            << qint64(40'000) << qint64(1'000'000'000'000'000) << "1000000000000000"
            << "40000";
        // With no listed size the built-in limit applies: 3 x 1024 x 1024 x 1024 = 3221225472
        // bytes announced against 2 x 1024 x 1024 x 1024 = 2147483648 allowed.
        QTest::newRow("no listed size, 3 GiB announced")
            << qint64(0) << qint64(3) * 1024 * 1024 * 1024 << "3221225472"
            << "2147483648";
    }
    void oversizedArchiveStopsAtOnce() {
        QFETCH(qint64, listed);
        QFETCH(qint64, claimed);
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QVERIFY(installFirst());
        const QStringList before = treeOf(Paths::support());
        FakeServer::Response response;
        response.generatedBytes = FakeServer::Response::kEndless;
        response.claimedLength = claimed;
        response.sendContentLength = claimed >= 0;
        // An ETag is what lets a broken download be continued later, so this is a response whose
        // bytes could be worth keeping. The tree comparison at the end shows that an oversized one
        // is dropped all the same.
        response.headers.append({QByteArray("ETag"), QByteArray("\"big\"")});
        m_server->on("GET", "/dl/big.zip", response);
        AresRelease release = publish(2);
        // The published archive only supplies a valid release to start from. Address, size and
        // checksum are replaced because the generated body has nothing to do with it.
        release.downloadURL = m_server->url("/dl/big.zip");
        release.size = listed;
        release.sha256.clear();

        const auto outcome = install(release);
        QVERIFY(outcome.finished);
        const auto error = outcome.errorAs<AppError>();
        QVERIFY(error.has_value());
        static const QRegularExpression sentence(QStringLiteral(
            R"(^The Ares download is damaged \(got (\d+) bytes, expected (\d+)\)\. Please try again\.$)"));
        const QRegularExpressionMatch match = sentence.match(error->message());
        QVERIFY2(match.hasMatch(), qPrintable(error->message()));
        QCOMPARE(match.captured(2), expected);
        if (got.isEmpty()) {
            const qint64 received = match.captured(1).toLongLong();
            // With no length announced, the excess shows only as data arrives, so the exact count
            // varies with how it was chunked. For 40,000 listed bytes, anything from 40,001 to
            // 4,234,304 passes: over the limit, but by no more than 4 MiB.
            QVERIFY(received > listed && received <= listed + 4 * 1024 * 1024);
        } else {
            QCOMPARE(match.captured(1), got);
        }
        QCOMPARE(treeOf(Paths::support()), before);
    }

    // A download that breaks off after more than a megabyte is kept; the next install asks
    // for the rest only and installs a byte-identical archive. Kept bytes that changed on disk
    // since (even with their modification time put back), or a file put in their place, are
    // not continued: the next install starts from zero. No digest here, so nothing else would
    // notice.
    void brokenDownloadContinuesOnTheNextInstall_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("continues");
        QTest::newRow("intact") << "none" << true;
        QTest::newRow("152 bytes overwritten, time put back") << "overwrite" << false;
        QTest::newRow("an identical copy in its place") << "copy" << false;
        QTest::newRow("only its time changed") << "touch" << false;
    }
    void brokenDownloadContinuesOnTheNextInstall() {
        QFETCH(QString, damage);
        QFETCH(bool, continues);
        ReleaseZipOptions options;
        // 1536 KiB of noise makes the archive big enough that cutting off its last 200 KiB still
        // leaves more than the megabyte the test needs. The generator has a fixed seed, so each
        // run builds the same noise.
        QByteArray noise(1536 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(7);
        for (char& byte : noise)
            byte = char(generator.bounded(256));
        options.script += "# " + noise; // incompressible, so the archive stays this large
        AresRelease release = publish(1, options);
        release.sha256.clear();
        const QByteArray zip = readFile(m_files->filePath(QStringLiteral("ares-v1.zip")));
        const qint64 size = zip.size();
        const qint64 breakAt = size - 200 * 1024;
        QVERIFY(breakAt > 1024 * 1024);
        bool broken = false;
        // The handler holds references to locals such as `broken` and `zip`, so it is good only
        // while this function runs. The first request is cut off after `breakAt` bytes; later ones
        // get either the rest or the whole archive.
        m_server->on("GET", release.downloadURL.path(), [&](const FakeServer::Request& request) {
            FakeServer::Response response;
            response.headers.append({QByteArray("ETag"), QByteArray("\"e1\"")});
            response.body = zip;
            // The rest from wherever the kept part ends: a busy machine may not have read all
            // that was sent before the connection broke.
            const QByteArray range = request.header("range");
            // Reads the start of an open-ended range. "bytes=1100000-" has 14 characters, so
            // `mid(6, 7)` yields "1100000". A missing header or any other form counts as 0, which
            // means the whole archive.
            const qint64 from = range.startsWith("bytes=") && range.endsWith('-')
                                    ? range.mid(6, range.size() - 7).toLongLong()
                                    : 0;
            if (!broken) {
                broken = true;
                response.dropAfter = breakAt;
            } else if (from > 0 && from <= breakAt && request.header("if-range") == "\"e1\"") {
                response.status = 206;
                response.body = zip.mid(from);
                response.headers.append(
                    {QByteArray("Content-Range"), "bytes " + QByteArray::number(from) + '-' +
                                                      QByteArray::number(size - 1) + '/' +
                                                      QByteArray::number(size)});
            }
            return response;
        });

        const auto first = install(release);
        QVERIFY(first.finished);
        QVERIFY(first.errorAs<PlatformError>());
        // Nothing was installed before, so the folder of partial downloads is the only thing the
        // failed install may leave.
        QCOMPARE(supportEntries(), QStringList{Paths::partialDownloadsName});
        const QString kept = inSupport(Paths::partialDownloadsName + "/emulator.part");
        // What arrived before the break, a megabyte at least (the ring holds that much), as sent.
        const qint64 keptSize = QFileInfo(kept).size();
        QVERIFY2(keptSize >= 1024 * 1024 && keptSize <= breakAt,
                 qPrintable(QString::number(keptSize)));
        QCOMPARE(readFile(kept), zip.left(keptSize));
        if (damage != "none") QVERIFY(damageKeptPart(kept, damage));

        QList<qint64> written;
        const auto second = install(release, makeCancelHandle(),
                                    [&written](qint64 bytes, qint64) { written << bytes; });
        QVERIFY(second.value);
        QCOMPARE(supportEntries(), QStringList({"Ares", "ares-version.txt"}));
        // One request for each install. A changed part must be noticed before asking the server,
        // not by trying a range first and then starting over.
        QCOMPARE(m_server->requests().size(), 2);
        QCOMPARE(m_server->requests().last().header("range"),
                 continues ? "bytes=" + QByteArray::number(keptSize) + '-' : QByteArray());
        QVERIFY(!written.isEmpty());
        if (continues) QVERIFY(written.first() >= keptSize); // progress starts at the kept bytes
        // The program contains the noise, so comparing it whole would reveal a gap, an overlap or
        // stale bytes where the two downloads were joined.
        QCOMPARE(readFile(inSupport("Ares/ares-v1/ares.app/Contents/MacOS/ares")), options.script);
    }

    void cancelDuringTheDownloadChangesNothing() {
        QVERIFY(installFirst());
        const QStringList before = treeOf(Paths::support());

        FakeServer::Response stalled;
        stalled.body = QByteArray(256 * 1024, 'z');
        // The server sends 64 KiB of the 256 and then goes silent, so the download cannot finish
        // by itself and only the cancel can end it.
        stalled.stallAfter = 64 * 1024;
        m_server->on("GET", "/dl/slow.zip", stalled);
        AresRelease release;
        release.tag = releaseTag(2);
        release.downloadURL = m_server->url("/dl/slow.zip");
        release.size = stalled.body.size();

        const CancelHandle cancel = makeCancelHandle();
        const auto outcome = install(release, cancel, [cancel](qint64, qint64) {
            // The zero timer lets the progress callback return first, so the cancel comes from the
            // event loop and not from inside the installer's own call. The token is also the
            // timer's context, and the lambda's copy of the handle keeps it alive.
            QTimer::singleShot(0, cancel.get(), &CancelToken::cancel);
        });
        QVERIFY(outcome.finished);
        QVERIFY(expectPlatformError(outcome, ErrorDomain::url, UrlError::cancelled));
        QCOMPARE(treeOf(Paths::support()), before);
    }

    void cancelDuringTheUnpackDoesNotStopIt() {
        QVERIFY(installFirst());
        ReleaseZipOptions options;
        options.paddingBytes = 64 * 1024 * 1024; // an unpack that takes a moment
        const AresRelease release = publish(2, options);

        // The only wait between making "Ares-new" and the swap is the unpack, so a cancel
        // that finds "Ares-new" there and "Ares" still old lands in the middle of it.
        const CancelHandle cancel = makeCancelHandle();
        // Watches the support folder itself, not its subfolders, so it reports entries such as
        // "Ares-new" coming and going. The folder must already exist to be watched, which
        // `installFirst` has seen to.
        QFileSystemWatcher watcher({Paths::support()});
        bool cancelledMidway = false;
        connect(&watcher, &QFileSystemWatcher::directoryChanged, this, [&] {
            // The first half makes this act only once, so later changes, such as the swap itself,
            // cannot overwrite what was recorded in `cancelledMidway`.
            if (cancel->isCancelled() || !QFileInfo::exists(inSupport("Ares-new"))) return;
            cancelledMidway = copyIn("Ares") == QStringList{"ares-v1"};
            cancel->cancel();
        });

        const auto outcome = install(release, cancel);
        // These two checks keep the test honest: without them it would also pass if the cancel
        // never came, or came after the swap.
        QVERIFY(cancel->isCancelled());
        QVERIFY(cancelledMidway);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value, std::optional<QString>(inSupport("Ares/ares-v2/ares.app")));
        QCOMPARE(supportEntries(), QStringList({"Ares", "Ares-old", "ares-version.txt"}));
        QCOMPARE(copyIn("Ares-old"), QStringList({"ares-v1"}));
        QCOMPARE(QFileInfo(inSupport("Ares/ares-v2/padding.bin")).size(), options.paddingBytes);
        QCOMPARE(versionFile(), QByteArray("v2"));
    }

    // A mount point cannot be renamed or replaced (EBUSY), so it stands in for a swap step
    // the file system refuses.
    void swapFailures_data() {
        QTest::addColumn<QString>("mountAt");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("inAresNew");
        // The mount point stays in the listing because it can be neither removed nor replaced. The
        // install stops at the first rename, with "Ares" not yet moved.
        QTest::newRow("current copy cannot be set aside")
            << "Ares-old" << QStringList({"Ares", "Ares-new", "Ares-old", "ares-version.txt"})
            << QStringList({"ares-v2"});
        // Here "Ares" has already been moved to "Ares-old" when the second rename is refused.
        // "Ares-old" is absent from the expected listing because the copy must have been moved
        // back.
        QTest::newRow("new copy cannot take its place")
            << "Ares-new" << QStringList({"Ares", "Ares-new", "ares-version.txt"})
            << QStringList({"ares-v2"});
    }
    void swapFailures() {
        QFETCH(QString, mountAt);
        QFETCH(QStringList, after);
        QFETCH(QStringList, inAresNew);
        // Version 1 goes in before the mount, so that only the update meets the blocked folder.
        QVERIFY(installFirst());
        if (!mountSmallDisk(inSupport(mountAt), "8m"))
            QSKIP("Needs a tmpfs mount point inside the support folder; mounting is not allowed "
                  "here.");

        const auto outcome = install(publish(2));
        const auto error = outcome.errorAs<PlatformError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->domain(), ErrorDomain::cocoa);
        QVERIFY2(error->description().contains(QString::fromLocal8Bit(std::strerror(EBUSY))),
                 qPrintable(error->description()));
        // The current copy is where it was (moved back when it had been moved), the new copy
        // waits in "Ares-new", and the version file still names the current copy.
        QCOMPARE(supportEntries(), after);
        QCOMPARE(copyIn("Ares"), QStringList({"ares-v1"}));
        QCOMPARE(copyIn("Ares-new"), inAresNew);
        QCOMPARE(versionFile(), QByteArray("v1"));
    }

    void fullDiskWhileUnpacking() {
        // The whole support folder is the small disk here, so it has to be mounted before version
        // 1 is installed; mounted later, it would hide that copy.
        if (!mountSmallDisk(Paths::support(), "1m"))
            QSKIP("A full disk needs a small tmpfs, and mounting one is not allowed here (needs "
                  "root and mount rights).");
        QVERIFY(installFirst());
        const QStringList before = treeOf(Paths::support());

        ReleaseZipOptions options;
        options.paddingBytes = 4 * 1024 * 1024; // a small archive that unpacks past the limit
        const AresRelease release = publish(2, options);
        // Shows that the download itself fits: under 256 KiB against a 1 MiB disk. It is the 4 MiB
        // of padding, four times the disk, that cannot be unpacked.
        QVERIFY(release.size < 256 * 1024);

        const auto outcome = install(release);
        const auto error = outcome.errorAs<AppError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->message(),
                 QStringLiteral("Your disk is full. Free some space and try again."));
        // Refused from the archive's directory, before anything was written.
        QVERIFY2(error->details().startsWith("unpacking needs "), qPrintable(error->details()));
        QCOMPARE(treeOf(Paths::support()), before);
    }
};

// Runs without a display but still with an event loop, which the timers, the watcher and the
// server need.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
