/*
 * Puts local files in the game's place in the support folder through GameDownloader::install, as a
 * copy or a move, and reads the result back from disk. Failures are provoked for real, with a file
 * size limit, a pinned file, a tiny mounted disk or an unusable source, and an earlier game has to
 * survive them intact. Each test gets its own home folder, so paths are worked out when asked for
 * and not kept. The limit, the pin and the mount are tied to scopes, so they are undone even when
 * a test stops early.
 */
#include "errors/FriendlyError.h"
#include "game/GameDownloader.h"
#include "install/Paths.h"
#include "platform/PlatformError.h"
#include "support/Pinned.h"
#include "support/RomFixture.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// An unreadable file and an empty one both give an empty array, so comparisons use content that is
// not empty.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The parent folder must exist already. A failed check here returns from this helper only, though
// the test is still marked as failed.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Lowers this process's file size limit: the kernel then refuses to write past it, as a full
// disk would (root is held to it too).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN); // EFBIG instead of a killed process
        rlimit lowered = m_saved;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        lowered.rlim_cur = bytes;
        m_holds = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    // The limit is restored first, while SIGXFSZ is still ignored; in the other order a write in
    // between could kill the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    bool holds() const { return m_holds; }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
    bool m_holds = false;
};

} // namespace

class TestGameInstall : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> m_home;
    QString stored() const { return Paths::inSupport(Paths::gameFileName); }
    // A source outside the support folder, like a file the player picked.
    QString picked(const QString& name) const { return m_home->path() + u'/' + name; }

private slots:
    void initTestCase() { useTestApplicationNames(); }
    // cleanup() has already dropped the previous home, so two of them do not exist at the same
    // time.
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void copyOrMove_data() {
        QTest::addColumn<bool>("keepOriginal");
        QTest::newRow("copy") << true;
        QTest::newRow("move") << false;
    }
    void copyOrMove() {
        QFETCH(bool, keepOriginal);
        // No support folder yet, and a source whose name is not the game's.
        QVERIFY(!QDir(Paths::support()).exists());
        const QString source = picked(QStringLiteral("my download (1).n64"));
        // At 12,345 bytes this is far below the size a download must have: install() only puts the
        // file in place, and judging it is left to others.
        makeRom(source, 12'345, RomHeader::z64);
        // Read before the install, because a move takes the source away.
        const QByteArray original = contents(source);

        GameDownloader::install(source, keepOriginal);

        QCOMPARE(contents(stored()), original);
        QCOMPARE(QFile::exists(source), keepOriginal);
        if (keepOriginal) QCOMPARE(contents(source), original);
        QCOMPARE(QDir(Paths::support()).entryList(QDir::Files | QDir::NoDotAndDotDot),
                 QStringList{Paths::gameFileName});
    }

    // Runs the same copy and move rows, this time over a game that is already stored.
    void replacesAnEarlierGame_data() { copyOrMove_data(); }
    void replacesAnEarlierGame() {
        QFETCH(bool, keepOriginal);
        Paths::ensureSupport();
        writeFile(stored(), "old game");
        const QString source = picked(QStringLiteral("new.z64"));
        writeFile(source, "new game");
        GameDownloader::install(source, keepOriginal);
        QCOMPARE(contents(stored()), QByteArray("new game"));
        QCOMPARE(QDir(Paths::support()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 1);
    }

    void replacesAFolderInTheWay() {
        // Makes a folder with something in it at the game's own path. A plain rename or a simple
        // folder removal fails on that, so the contents have to be removed too.
        QVERIFY(QDir().mkpath(stored() + QStringLiteral("/inside")));
        const QString source = picked(QStringLiteral("new.z64"));
        writeFile(source, "new game");
        GameDownloader::install(source, true);
        QCOMPARE(contents(stored()), QByteArray("new game"));
    }

    // The stored game picked as the source: it is already in place and must survive.
    void storedGameItselfIsKept_data() {
        QTest::addColumn<bool>("keepOriginal");
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("copy, same path") << true << false;
        QTest::newRow("move, same path") << false << false;
        QTest::newRow("copy, through a symbolic link") << true << true;
        QTest::newRow("move, through a symbolic link") << false << true;
    }
    void storedGameItselfIsKept() {
        QFETCH(bool, keepOriginal);
        QFETCH(bool, throughLink);
        Paths::ensureSupport();
        writeFile(stored(), "the only copy");
        // Source and target are one file here. Clearing the target before copying would destroy
        // the only copy, and a move that deletes its source afterwards would do the same.
        QString source = stored();
        if (throughLink) {
            // The path differs but leads to the same file, so comparing path text is not enough;
            // the link has to be followed.
            source = picked(QStringLiteral("link.z64"));
            QVERIFY(QFile::link(stored(), source));
        }
        GameDownloader::install(source, keepOriginal);
        QCOMPARE(contents(stored()), QByteArray("the only copy"));
        // Renaming the link into place would leave a link pointing at itself and no game.
        QVERIFY(!QFileInfo(stored()).isSymLink());
    }

    void missingSourceLeavesTheEarlierGame() {
        Paths::ensureSupport();
        writeFile(stored(), "old game");
        try {
            GameDownloader::install(picked(QStringLiteral("gone.z64")), true);
            QFAIL("installing a missing file succeeded");
        } catch (const PlatformError& e) {
            QCOMPARE(e.domain(), ErrorDomain::cocoa);
            QCOMPARE(e.code(), qint64(CocoaError::fileReadNoSuchFile));
        }
        QCOMPARE(contents(stored()), QByteArray("old game"));
    }

    // A copy that fails leaves the stored game as it was, and no half-written file beside it.
    // The error names the file being written, the stored game, unless the source failed.
    void failedCopyKeepsTheStoredGame_data() {
        // The second column is the file name the error must mention, which tells a failing source
        // from a failing target.
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("named");
        QTest::newRow("the file grows too large") << "size limit"
                                                  << "Rivvet64.z64";
        QTest::newRow("the source cannot be copied") << "folder"
                                                     << "a folder.z64";
        QTest::newRow("the stored game cannot be replaced") << "pinned"
                                                            << "Rivvet64.z64";
    }
    void failedCopyKeepsTheStoredGame() {
        QFETCH(QString, refusal);
        QFETCH(QString, named);
        Paths::ensureSupport();
        writeFile(stored(), "old game");
        QString source = picked(QStringLiteral("new.z64"));
        // 2 MiB, written before the limit is lowered; afterwards this write would itself be
        // refused.
        writeFile(source, QByteArray(2 << 20, 'x'));
        // Optionals, so that a row sets up only its own obstacle and can lift it before the
        // checks.
        std::optional<FileSizeLimit> limit;
        std::optional<Pinned> pin;
        if (refusal == QStringLiteral("size limit")) {
            // 1 MiB, half of the source, so the copy fails partway with data already written.
            limit.emplace(1 << 20);
            if (!limit->holds()) QSKIP("the file size limit cannot be lowered");
        } else if (refusal == QStringLiteral("folder")) {
            source = picked(QStringLiteral("a folder.z64"));
            QVERIFY(QDir().mkpath(source));
        } else {
            pin.emplace(stored());
            if (!pin->holds()) QSKIP("this file system refuses nothing");
        }

        // Stays empty if the install succeeds, and the check for the quoted name then fails.
        QString description;
        try {
            GameDownloader::install(source, true);
        } catch (const PlatformError& e) {
            description = e.description();
        }
        // Lifted before the checks, so the results are read under normal conditions. An early
        // return through QSKIP leaves this to the destructors.
        limit.reset();
        pin.reset();
        QVERIFY2(description.contains(u'\u201C' + named + u'\u201D'), qPrintable(description));
        QCOMPARE(contents(stored()), QByteArray("old game"));
        // Hidden entries are listed too, so a temporary file with a leading dot is also found.
        QCOMPARE(QDir(Paths::support())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{Paths::gameFileName});
    }

    // A full disk is told as one: the copy keeps write(2)'s own error.
    void aFullDiskSaysSo() {
        Paths::ensureSupport();
        const QString support = Paths::support();
        // Mounting usually needs root. A mount command that cannot be started also gives a
        // non-zero result, and the test is skipped.
        if (QProcess::execute(QStringLiteral("mount"),
                              {"-t", "tmpfs", "-o", "size=1m", "tmpfs", support}) != 0)
            QSKIP("a small disk cannot be mounted here");
        // Set up right after the mount, so a failed check further down still unmounts before
        // cleanup() drops the home folder.
        const auto unmount =
            qScopeGuard([&support] { QProcess::execute(QStringLiteral("umount"), {support}); });
        // Written after the mount, which would hide a file put there earlier.
        writeFile(stored(), "old game");
        const QString source = picked(QStringLiteral("rom-b.z64"));
        // 2 MiB for a 1 MiB disk; the source lies outside the mounted folder, so only the copy
        // runs out of space.
        makeRom(source, 2 << 20);
        try {
            GameDownloader::install(source, true);
            QFAIL("a game larger than the disk was stored");
        } catch (const PlatformError& e) {
            QCOMPARE(e.domain(), ErrorDomain::cocoa);
            QCOMPARE(e.code(), qint64(CocoaError::fileWriteOutOfSpace));
            QVERIFY2(e.description().contains(QStringLiteral("\u201CRivvet64.z64\u201D")),
                     qPrintable(e.description()));
            // Follows the same error up to the sentence the user reads: it keeps its out-of-space
            // code, so the advice can be about the disk and not a general failure.
            QCOMPARE(
                FriendlyError::make(std::make_exception_ptr(e), QStringLiteral("Adding")).message(),
                QStringLiteral("Your disk is full. Free some space and try again."));
        }
        QCOMPARE(contents(stored()), QByteArray("old game"));
        QCOMPARE(QDir(support).entryList(QDir::Files | QDir::Hidden),
                 QStringList{Paths::gameFileName});
    }

    void unwritableSupportFolderFails() {
        // The support folder's place is taken by a file, so it cannot be made.
        QVERIFY(QDir().mkpath(QFileInfo(Paths::support()).path()));
        // Only the parent was made as a folder; a file now holds the name the support folder
        // needs.
        writeFile(Paths::support(), "not a folder");
        const QString source = picked(QStringLiteral("new.z64"));
        writeFile(source, "new game");
        QVERIFY_THROWS_EXCEPTION(PlatformError, GameDownloader::install(source, false));
        // A move was asked for, yet the source must still be there: it may go only once the game
        // is in place.
        QCOMPARE(contents(source), QByteArray("new game"));
    }
};

// No GUI application is created, so this runs without a display.
QTEST_GUILESS_MAIN(TestGameInstall)
#include "tst_gameinstall.moc"
