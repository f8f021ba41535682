// cartwheel-unzip as the installer runs it: the built program from the bin folder.
#include "install/AresInstaller.h"
#include "support/DiskState.h"
#include "support/KilledChild.h"
#include "support/Patience.h"
#include "support/TestHome.h"
#include "support/ZipBuilder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An exit code of -1 stands for a run that gave none: not started, timed out or ended by a signal.
// Tests of failures therefore ask for a code above 0, so that a crash does not pass as a proper
// refusal.
struct Run {
    int exitCode = -1;
    QString stderrText;
};

// Passes the arguments as they are, which refusesOtherArguments needs; the overload below puts the
// two required flags in front.
Run unzipTool(const QStringList& arguments,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(AresInstaller::unzipProgram(), arguments);
    // False both when the time ran out and when the program could not start. Leaving the function
    // destroys the QProcess, which kills a program still running.
    if (!process.waitForFinished(patienceMs())) return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

Run unzipTool(const QString& archive, const QString& destination,
              const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    return unzipTool({QStringLiteral("-x"), QStringLiteral("-k"), archive, destination},
                     environment);
}

// Signal 0 delivers nothing and only asks whether the process exists. One that has ended but is
// not yet reaped still exists, so this stays false until someone waits for it.
bool processEnded(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// lstat gives a symlink's own mode rather than its target's. The mask keeps the setuid, setgid and
// sticky bits beside the permissions, so a test sees when they survive; 0 also means that the path
// could not be examined.
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(path.toLocal8Bit().constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The text stored in the link, unresolved; empty when the path is no link or cannot be read.
QString linkTarget(const QString& path) {
    std::error_code ec;
    return QString::fromStdString(std::filesystem::read_symlink(path.toStdString(), ec).string());
}

// Symlinks in `folder` whose target lies outside it (resolved for real when the target
// exists, by name otherwise).
QStringList escapingLinks(const QString& folder) {
    // Canonical, because the targets below are canonical too: a temporary folder reached through a
    // symlink would otherwise make in-tree links look as if they led outside.
    const QString root = QFileInfo(folder).canonicalFilePath();
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!info.isSymLink()) continue;
        QString resolved = info.canonicalFilePath();
        // A dangling link has no canonical path, so its target is worked out by name: "../../x" in
        // "/t/out/a" gives "/t/x", which is outside "/t/out".
        if (resolved.isEmpty())
            resolved = QDir::cleanPath(info.absolutePath() + u'/' + linkTarget(info.filePath()));
        // The slash matters: without it "/t/outer" would count as lying inside "/t/out".
        if (resolved != root && !resolved.startsWith(root + u'/')) found << info.filePath();
    }
    return found;
}

// Rewrites the Unix mode of the first entry in a zip's central directory (the high half of
// its "external attributes", 38 bytes into the record).
bool setFirstEntryMode(QByteArray& zip, unsigned mode) {
    // Takes the first match of the record signature, so the file data stored before the directory
    // must not contain these four bytes. The one row that uses this has an empty file.
    const qsizetype record = zip.indexOf("PK\x01\x02");
    // The attributes fill bytes 38 to 41, so the record needs at least 42 bytes.
    if (record < 0 || record + 42 > zip.size()) return false;
    // Written lowest byte first, as zip stores its numbers. A character device with mode 0666 is
    // 0x21b6, so the attributes are 0x21b60000 and the four bytes become 00 00 b6 21.
    const quint32 attributes = quint32(mode) << 16;
    for (int i = 0; i < 4; ++i)
        zip[record + 38 + i] = char((attributes >> (8 * i)) & 0xff);
    return true;
}

} // namespace

using ArchiveMaker = std::function<void(ZipBuilder&, const QByteArray& sandbox)>;
// Lets a test data column carry a function, so each hostile row brings the code that builds its
// archive.
Q_DECLARE_METATYPE(ArchiveMaker)

class TestUnzip : public QObject {
    Q_OBJECT

    QTemporaryDir m_sandbox;
    // The tmpfs that reportsAFullDisk mounted, empty when there is none; cleanup() unmounts it.
    QString m_mounted;

    QString sandbox(const QString& name) const { return m_sandbox.filePath(name); }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        // Checked once up front: without the built program each run would merely end with -1,
        // which says little about the cause.
        QVERIFY2(QFileInfo(AresInstaller::unzipProgram()).isExecutable(),
                 qPrintable(AresInstaller::unzipProgram()));
    }

    // cleanup() replaces the sandbox after each test function and data row, so the new folder is
    // checked each time.
    void init() { QVERIFY(m_sandbox.isValid()); }

    void cleanup() {
        // The mount has to go before the sandbox is removed, as a mount point cannot be deleted.
        // QtTest calls cleanup() after a failed check as well, so a test that stops half way
        // leaves no mount behind.
        if (!m_mounted.isEmpty()) QProcess::execute(QStringLiteral("umount"), {m_mounted});
        m_mounted.clear();
        m_sandbox.remove();
        m_sandbox = QTemporaryDir();
    }

    void keepsModesAndInTreeLinks_data() {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("plain destination") << false;
        QTest::newRow("destination reached through a symlink") << true;
    }
    // The archive mixes plain modes, special bits, a read-only folder with a file in it, relative
    // links that stay inside, and a UTF-8 name. The expectations below tell which of these come
    // out unchanged and which are altered.
    void keepsModesAndInTreeLinks() {
        QFETCH(bool, throughLink);
        const QString archive = sandbox("good.zip");
        ZipBuilder zip(archive);
        zip.dir("app/")
            .dir("app/bin/")
            .file("app/bin/run", "#!/bin/sh\n", 0755)
            .file("app/secret", "s", 0600)
            .file("app/setuid", "u", 04755)
            .file("app/setgid", "g", 02775)
            .dir("app/lib/")
            .symlink("app/lib/run-link", "../bin/run")
            .symlink("app/current", "bin")
            .symlink("app/dot", "./bin/run")
            .dir("app/locked/", 0555)
            .file("app/locked/inside", "i", 0444)
            .file("app/R\xc3\xa9sum\xc3\xa9.txt", "utf-8 name");
        QVERIFY2(zip.close(), qPrintable(zip.error()));

        QString destination = sandbox("out");
        QVERIFY(QDir().mkpath(destination));
        // Here the destination itself is a symlink. That is the caller's choice and has to work,
        // unlike a link that comes out of the archive.
        if (throughLink) {
            QVERIFY(QFile::link(destination, sandbox("via")));
            destination = sandbox("via");
        }
        const Run run = unzipTool(archive, destination);
        // Compared before the exit code, so that a failure shows the tool's own message.
        QCOMPARE(run.stderrText, QString());
        QCOMPARE(run.exitCode, 0);

        const QString out = sandbox("out");
        QCOMPARE(treeOf(out),
                 QStringList({"app/", "app/R\u00e9sum\u00e9.txt", "app/bin/", "app/bin/run",
                              "app/current -> bin", "app/dot -> ./bin/run", "app/lib/",
                              "app/lib/run-link -> ../bin/run", "app/locked/", "app/locked/inside",
                              "app/secret", "app/setgid", "app/setuid"}));
        QCOMPARE(modeOf(out + "/app/bin/run"), 0755u);
        QCOMPARE(modeOf(out + "/app/secret"), 0600u);
        // The special bits are dropped and the rest is kept: 04755 becomes 0755, and 02775 becomes
        // 0775 on the next line.
        QCOMPARE(modeOf(out + "/app/setuid"), 0755u);
        QCOMPARE(modeOf(out + "/app/setgid"), 0775u);
        // Stored as 0555, but the owner's write bit is added to a folder; the file inside it keeps
        // its 0444.
        QCOMPARE(modeOf(out + "/app/locked"), 0755u);
        QCOMPARE(modeOf(out + "/app/locked/inside"), 0444u);
        // Reading through the link shows that it resolves to the unpacked script, beyond having
        // the right text.
        QCOMPARE(readFile(out + "/app/lib/run-link"), QByteArray("#!/bin/sh\n"));
        // Nothing may appear beside the destination, and the link "via" must still be there rather
        // than be replaced by a folder.
        QCOMPARE(entryNames(m_sandbox.path()), throughLink ? QStringList({"good.zip", "out", "via"})
                                                           : QStringList({"good.zip", "out"}));
    }

    void createsAMissingDestination() {
        const QString archive = sandbox("a.zip");
        ZipBuilder zip(archive);
        zip.file("top.txt", "top");
        QVERIFY(zip.close());
        // Neither "new" nor "deeper" exists yet, so the tool has to create both levels.
        const Run run = unzipTool(archive, sandbox("new/deeper"));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readFile(sandbox("new/deeper/top.txt")), QByteArray("top"));
    }

    // Each row builds an archive that must be refused as a whole. A firstEntryMode of 0 leaves the
    // archive as ZipBuilder wrote it; another value is patched into it afterwards.
    void refusesHostileArchives_data() {
        QTest::addColumn<ArchiveMaker>("make");
        QTest::addColumn<unsigned>("firstEntryMode");
        QTest::newRow("dot-dot name") << ArchiveMaker([](ZipBuilder& z, const QByteArray&) {
            z.file("ok.txt", "fine").file("../evil", "x");
        }) << 0u;
        QTest::newRow("dot-dot inside a name")
            << ArchiveMaker([](ZipBuilder& z, const QByteArray&) {
                   // Begins in a real folder but cleans to "../evil", so looking only at the start
                   // of a name would miss it.
                   z.dir("sub/").file("sub/../../evil", "x");
               })
            << 0u;
        QTest::newRow("absolute name") << ArchiveMaker([](ZipBuilder& z, const QByteArray& box) {
            // `box` is the sandbox's real path, so an escaped file would land beside "out", where
            // the listing in the test shows it.
            z.file(box + "/evil", "x");
        }) << 0u;
        QTest::newRow("symlink to / then a file through it")
            << ArchiveMaker([](ZipBuilder& z, const QByteArray&) {
                   // Followed through the link, this would be a file in the root folder; hence the
                   // distinctive name, which the test looks for and removes.
                   z.symlink("link", "/").file("link/cartwheel-unzip-test-evil", "x");
               })
            << 0u;
        QTest::newRow("symlink to an absolute folder then a file through it")
            << ArchiveMaker([](ZipBuilder& z, const QByteArray& box) {
                   z.symlink("link", box).file("link/evil", "x");
               })
            << 0u;
        QTest::newRow("symlink climbing out") << ArchiveMaker([](ZipBuilder& z, const QByteArray&) {
            // From "out/a", two levels up is the sandbox, so the target is "x" beside "out". No
            // file goes through the link: the link alone must be refused.
            z.dir("a/").symlink("a/link", "../../x");
        }) << 0u;
        QTest::newRow("symlink climbing out through an in-tree link")
            << ArchiveMaker([](ZipBuilder& z, const QByteArray&) {
                   // By name "up/.." cleans to ".", which is inside. On disk "up" is "out" itself,
                   // so its parent is the sandbox and "x/evil" would land there. Comparing cleaned
                   // names is not enough to catch this.
                   z.symlink("up", ".").symlink("x", "up/..").file("x/evil", "x");
               })
            << 0u;
        QTest::newRow("link to a link climbing out")
            << ArchiveMaker([](ZipBuilder& z, const QByteArray&) {
                   // By name "in/l" sits one level down, so ".." seems to stay inside. As "in" is
                   // the destination itself, the link would really be "out/l" and lead to the
                   // sandbox.
                   z.symlink("in", ".").symlink("in/l", "..").file("in/l/escaped", "x");
               })
            << 0u;
        QTest::newRow("file written through an in-tree link")
            << ArchiveMaker([](ZipBuilder& z, const QByteArray&) {
                   // The file would end up in "out/sub", still inside, yet refusal is expected:
                   // writing through an unpacked link is refused wherever it leads.
                   z.dir("sub/").symlink("in", "sub").file("in/x", "x");
               })
            << 0u;
        // libarchive will not write these to a zip, but the format carries any mode: the
        // entry is written as a file and its mode changed in the archive afterwards.
        QTest::newRow("character device")
            << ArchiveMaker([](ZipBuilder& z, const QByteArray&) { z.file("tty", ""); })
            << unsigned(S_IFCHR | 0666);
    }
    void refusesHostileArchives() {
        QFETCH(ArchiveMaker, make);
        QFETCH(unsigned, firstEntryMode);
        // The canonical path, so the absolute names and link targets made from it are free of
        // symlinks in the temporary folder's own path.
        const QString box = QFileInfo(m_sandbox.path()).canonicalFilePath();
        const QString archive = sandbox("hostile.zip");
        {
            ZipBuilder zip(archive);
            make(zip, box.toUtf8());
            QVERIFY2(zip.close(), qPrintable(zip.error()));
        }
        if (firstEntryMode) {
            QByteArray bytes = readFile(archive);
            QVERIFY(setFirstEntryMode(bytes, firstEntryMode));
            QVERIFY(writeFile(archive, bytes));
        }
        const QString destination = sandbox("out");
        QVERIFY(QDir().mkpath(destination));

        const Run run = unzipTool(archive, destination);
        // Noted and removed before the first check, because a failing QVERIFY returns at once and
        // would leave the file in the root folder for later runs.
        const bool wroteToRoot = QFile::exists("/cartwheel-unzip-test-evil");
        QFile::remove("/cartwheel-unzip-test-evil");

        QVERIFY2(run.exitCode > 0, qPrintable(run.stderrText));
        // The wording sets a deliberate refusal apart from an archive that merely failed to
        // unpack.
        QVERIFY2(run.stderrText.startsWith("cartwheel-unzip: refusing"),
                 qPrintable(run.stderrText));
        QVERIFY(!wroteToRoot);
        // Two checks cover the outside: no new entry beside the destination, and no link left
        // within it that leads out.
        QCOMPARE(entryNames(box), QStringList({"hostile.zip", "out"}));
        QCOMPARE(escapingLinks(destination), QStringList());
    }

    // The words in this column are matched by the ifs in the test; a word without a branch there
    // would leave the archive whole.
    void failsOnDamagedArchives_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a zip") << QStringLiteral("garbage");
        QTest::newRow("cut in half") << QStringLiteral("truncate");
        QTest::newRow("file data changed") << QStringLiteral("flip");
        QTest::newRow("empty file") << QStringLiteral("empty");
        QTest::newRow("missing archive") << QStringLiteral("missing");
    }
    void failsOnDamagedArchives() {
        QFETCH(QString, damage);
        const QString archive = sandbox("damaged.zip");
        // 8 bytes times 4096 makes 32768, so the payload is by far the largest part of the
        // archive.
        const QByteArray payload = QByteArray("PAYLOAD-").repeated(4096);
        {
            ZipBuilder zip(archive);
            // ZipBuilder stores entries uncompressed by default, which lets the "flip" row find
            // the payload's text in the archive.
            zip.dir("d/").file("d/first.txt", "first").file("d/payload.bin", payload);
            QVERIFY(zip.close());
        }
        QByteArray bytes = readFile(archive);
        if (damage == "garbage") bytes = QByteArray(4096, '\x5a');
        // Half the size falls inside the payload, so both the rest of its data and the central
        // directory at the end are gone.
        if (damage == "truncate") bytes.truncate(bytes.size() / 2);
        // 1000 is a multiple of 8, so this turns a "P" into an "X" and is sure to change the data.
        // All sizes still agree; only the checksum can tell.
        if (damage == "flip") bytes[bytes.indexOf("PAYLOAD-") + 1000] = 'X';
        if (damage == "empty") bytes.clear();
        QVERIFY(writeFile(archive, bytes));
        // Removed after the write above, since the other rows share that step.
        if (damage == "missing") QVERIFY(QFile::remove(archive));

        const QString destination = sandbox("out");
        QVERIFY(QDir().mkpath(destination));
        const Run run = unzipTool(archive, destination);
        QVERIFY2(run.exitCode > 0, qPrintable(run.stderrText));
        QVERIFY(run.stderrText.startsWith("cartwheel-unzip: "));
        // A file that failed its check is not left behind half written.
        QVERIFY(!QFile::exists(destination + "/d/payload.bin"));
    }

    void reportsAFullDisk() {
        const QString small = sandbox("small");
        QVERIFY(QDir().mkpath(small));
        const int status = QProcess::execute(QStringLiteral("mount"),
                                             {"-t", "tmpfs", "-o", "size=64k", "tmpfs", small});
        if (status != 0)
            QSKIP("A full disk needs a small tmpfs, and mounting one is not allowed here (needs "
                  "root and mount rights).");
        // Set only once the mount has succeeded, so cleanup() does not try to unmount a plain
        // folder.
        m_mounted = small;

        const QString archive = sandbox("big.zip");
        {
            ZipBuilder zip(archive);
            // The order matters: the small file fits and is finished first, then 1 MiB meets a
            // disk of 64 KiB.
            zip.file("small.txt", "fits").file("big.bin", QByteArray(1024 * 1024, '\x01'));
            QVERIFY(zip.close());
        }
        const Run run = unzipTool(archive, small + "/out");
        QVERIFY(run.exitCode > 0);
        // The system's own text for a full disk must reach the user, together with the name of the
        // entry that did not fit.
        QVERIFY2(run.stderrText.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(run.stderrText));
        QVERIFY(run.stderrText.contains("\"big.bin\""));
        // The finished file stays, while the one cut short is removed.
        QCOMPARE(entryNames(small + "/out"), QStringList({"small.txt"}));
    }

    void skipsMacMetadata() {
        const QString archive = sandbox("mac.zip");
        ZipBuilder zip(archive);
        // Covers metadata in its own "__MACOSX" tree, beside a real file, and at the top level.
        // Only names starting with "._" or lying in that tree may be missing afterwards, and
        // skipping them gives no message.
        zip.dir("__MACOSX/")
            .dir("__MACOSX/ares-v1/")
            .dir("__MACOSX/ares-v1/ares.app/")
            .file("__MACOSX/ares-v1/._README.txt", "resource fork")
            .dir("ares-v1/")
            .file("ares-v1/README.txt", "ares v1")
            .file("ares-v1/._README.txt", "resource fork")
            .file("._top", "resource fork");
        QVERIFY(zip.close());
        const Run run = unzipTool(archive, sandbox("out"));
        QCOMPARE(run.stderrText, QString());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(treeOf(sandbox("out")), QStringList({"ares-v1/", "ares-v1/README.txt"}));
    }

    // Declared sizes can lie, so the tool counts what it writes. The total limit is lowered
    // through the environment; the ratio limit applies from 100 MB on.
    void stopsWritingPastItsLimits_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QByteArray>("limit"); // CARTWHEEL_UNPACK_LIMIT, empty: unset
        QTest::addColumn<QString>("reason");   // empty: unpacked
        // 900,000 zeros and the 5 bytes of "first.txt" stay below the limit of 1,000,000; the next
        // row's 1,100,005 exceed it.
        QTest::newRow("under a lowered total")
            << qint64(900'000) << QByteArray("1000000") << QString();
        QTest::newRow("past a lowered total") << qint64(1'100'000) << QByteArray("1000000")
                                              << "the archive unpacks to more than 1000000 bytes";
        QTest::newRow("a higher total is not taken")
            << qint64(1'100'000) << QByteArray("99999999999999") << QString();
        // Deflate shrinks zeros about a thousandfold, so the archive is near 110 kB and the ratio
        // far above 100. The smaller rows have a similar ratio but stay under 100 MB, where it is
        // not applied.
        QTest::newRow("past 100 MB at over 100 times the archive")
            << qint64(110'000'000) << QByteArray()
            << "the archive unpacks to more than 100 times its own size";
    }
    void stopsWritingPastItsLimits() {
        QFETCH(qint64, bytes);
        QFETCH(QByteArray, limit);
        QFETCH(QString, reason);
        const QString archive = sandbox("bomb.zip");
        {
            ZipBuilder zip(archive, ZipBuilder::Compression::Deflate);
            zip.file("first.txt", "first").file("zeros.bin", QByteArray(bytes, '\0'));
            QVERIFY(zip.close());
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Cleared first, so that a limit set in the shell that runs the tests cannot decide a row.
        environment.remove("CARTWHEEL_UNPACK_LIMIT");
        if (!limit.isEmpty()) environment.insert("CARTWHEEL_UNPACK_LIMIT", limit);

        const Run run = unzipTool(archive, sandbox("out"), environment);
        if (reason.isEmpty()) {
            QCOMPARE(run.exitCode, 0);
            // The full size shows that no row without a reason was quietly cut short.
            QCOMPARE(QFileInfo(sandbox("out/zeros.bin")).size(), bytes);
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.stderrText, "cartwheel-unzip: " + reason + "\n");
        // The file it stopped in is not left behind.
        QCOMPARE(entryNames(sandbox("out")), QStringList({"first.txt"}));
    }

    // The parent is a shell that starts the tool on a FIFO nobody writes to, so the tool waits
    // until it is ended. Killing the shell must end the tool too.
    void endsWithItsParent() {
        // Opening a FIFO for reading blocks until a writer comes, which holds the tool at its
        // archive without any timing.
        const QString fifo = sandbox("never.zip");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // An orphaned tool is reparented to this process, which can then see it end.
        QVERIFY(adoptOrphans());
        const QString pidFile = sandbox("tool.pid");
        // "$$" gives the tool the shell's process id as the parent to expect, and "$!" is the
        // tool's own id, saved for the test. The final "wait" keeps the shell alive until it is
        // killed.
        const QString script =
            QStringLiteral("CARTWHEEL_UNZIP_PARENT=$$ \"%1\" -x -k \"%2\" \"%3\" & "
                           "echo $! > \"%4\"; wait")
                .arg(AresInstaller::unzipProgram(), fifo, sandbox("out"), pidFile);
        QProcess shell;
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        QVERIFY(shell.waitForStarted());
        // The shell creates the file before it writes the id, so waiting for the file to exist
        // would not be enough.
        WAIT_VERIFY(!readFile(pidFile).trimmed().isEmpty());
        const pid_t tool = pid_t(readFile(pidFile).trimmed().toLongLong());
        QVERIFY(tool > 0);
        // If the tool had already ended by itself, the kill below would prove nothing.
        QVERIFY(!processEnded(tool));

        ::kill(pid_t(shell.processId()), SIGKILL);
        // Only once the shell is dead is the tool handed to this process, so waitpid on it has to
        // come after this.
        QVERIFY(shell.waitForFinished());
        // The tool is ours now (subreaper): wait for its end.
        int status = 0;
        pid_t reaped = 0;
        // waitpid gives 0 while the tool runs, so the wait goes on; its id or an error ends it.
        waitUntil([&] { return (reaped = ::waitpid(tool, &status, WNOHANG)) != 0; },
                  "cartwheel-unzip to end with its parent");
        // Ends a tool that outlasted the wait before the check fails, so that it does not linger
        // after the test.
        if (reaped != tool) ::kill(tool, SIGKILL);
        QVERIFY2(reaped == tool, "cartwheel-unzip outlived its parent");
        // Ended by the parent-death signal, or, when the parent was gone before the tool could
        // ask for that signal, by its own check of who its parent is (whose complaint may then
        // meet a closed pipe).
        QVERIFY(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0));
    }

    void refusesToStartForAParentThatIsGone() {
        const QString archive = sandbox("a.zip");
        ZipBuilder zip(archive);
        zip.file("top.txt", "top");
        QVERIFY(zip.close());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Not the test: the program that named itself has ended, and this is someone else.
        environment.insert("CARTWHEEL_UNZIP_PARENT", "1");
        const Run run = unzipTool(archive, sandbox("out"), environment);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.stderrText,
                 QStringLiteral("cartwheel-unzip: the program that started it has ended\n"));
        // The parent is checked before anything is written: not even the destination folder
        // exists.
        QVERIFY(!QFileInfo::exists(sandbox("out")));
    }

    // The flags must be exactly "-x" and "-k" in that order, followed by two paths; each row
    // breaks one part of this.
    void refusesOtherArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("no -k") << QStringList({"-x", "a.zip", "out"});
        QTest::newRow("extra") << QStringList({"-x", "-k", "a.zip", "out", "more"});
        QTest::newRow("swapped flags") << QStringList({"-k", "-x", "a.zip", "out"});
    }
    void refusesOtherArguments() {
        QFETCH(QStringList, arguments);
        const Run run = unzipTool(arguments);
        // Wrong usage has a code of its own, 2, apart from the 1 that a failed unpacking gives in
        // the tests above.
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.stderrText.startsWith("usage: cartwheel-unzip -x -k ARCHIVE DESTINATION"));
    }
};

QTEST_GUILESS_MAIN(TestUnzip)
#include "tst_unzip.moc"
