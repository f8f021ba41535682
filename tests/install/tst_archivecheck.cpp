// Sizing up a release archive from its directory before anything is unpacked.
#include "errors/AppError.h"
#include "install/AresInstaller.h"
#include "install/unpack/ArchiveCheck.h"
#include "support/DiskState.h"
#include "support/RunTask.h"
#include "support/TestHome.h"
#include "support/ZipBuilder.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shown for an unreadable archive and for one that declares too much alike; the details tell the
// two apart.
const QString kDamaged = QStringLiteral("Could not unpack Ares. The download may be damaged.");
const QString kDiskFull = QStringLiteral("Your disk is full. Free some space and try again.");

// The error check() raises, or none.
std::optional<AppError> checkError(const QString& archive, const QString& destination,
                                   qint64 limit) {
    // Only AppError is turned into a value. Any other exception passes through and fails the test
    // that called.
    try {
        ArchiveCheck::check(archive, destination, limit);
    } catch (const AppError& error) {
        return error;
    }
    return std::nullopt;
}

// Gives a void task a result for runTask. An error thrown by the inner task comes out of co_await,
// so the co_return is reached only on success. The task is taken by value so that it lives in this
// coroutine's frame while it is awaited.
QCoro::Task<bool> finished(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return true;
}

} // namespace

// The archives are built here with known entry sizes, so each test can say exactly what the
// directory declares. The checks read that declaration; apart from the last test, nothing is asked
// to unpack.
class TestArchiveCheck : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // An archive of deflated files of the given sizes, named f0, f1, ...
    QString archiveOf(const QList<qint64>& sizes) {
        // Each call writes to the same path, so only the archive made last can be relied on.
        const QString file = path("sized.zip");
        // A run of one letter deflates to very little. The file is therefore far smaller than its
        // declared sizes, and a check of the file's own size would not pass these tests.
        ZipBuilder zip(file, ZipBuilder::Compression::Deflate);
        for (int i = 0; i < sizes.size(); ++i)
            zip.file("f" + QByteArray::number(i), QByteArray(sizes.at(i), 'a'));
        // An empty path reports that the archive could not be completed; callers test for it
        // first.
        return zip.close() ? file : QString();
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(path("out")));
    }

    void declaredSizes_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("refused");
        QTest::newRow("well under") << QList<qint64>{10, 20} << qint64(1000) << false;
        // 600 + 400 = 1000 is allowed: the limit itself is still inside.
        QTest::newRow("exactly the limit") << QList<qint64>{600, 400} << qint64(1000) << false;
        QTest::newRow("one entry over") << QList<qint64>{1001} << qint64(1000) << true;
        // No entry exceeds the limit alone, but 400 + 400 + 201 = 1001 does, so the sum must be
        // judged.
        QTest::newRow("together over") << QList<qint64>{400, 400, 201} << qint64(1000) << true;
        QTest::newRow("the real limit")
            << QList<qint64>{100'000} << ArchiveCheck::kDefaultLimit << false;
    }
    void declaredSizes() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(qint64, limit);
        QFETCH(bool, refused);
        const QString archive = archiveOf(sizes);
        QVERIFY(!archive.isEmpty());
        const auto error = checkError(archive, path("out"), limit);
        // Must come before the dereference below: a mismatch ends the test here, so error is never
        // read while empty.
        QCOMPARE(error.has_value(), refused);
        if (refused)
            QCOMPARE(
                *error,
                AppError(kDamaged, QStringLiteral("the archive's entries declare more than the %1 "
                                                  "bytes allowed")
                                       .arg(limit)));
    }

    void unreadableDirectory_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a zip") << QByteArray(4096, 'G');
        QTest::newRow("empty file") << QByteArray();
    }
    void unreadableDirectory() {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeFile(path("bad.zip"), bytes));
        const auto error = checkError(path("bad.zip"), path("out"), 1000);
        QVERIFY(error.has_value());
        QCOMPARE(error->message(), kDamaged);
        // Only the start is compared, as what follows depends on the cause of the failure.
        QVERIFY2(error->details().startsWith("cannot read the archive's directory: "),
                 qPrintable(error->details()));
    }

    void needMoreThanTheVolumeHas() {
        const QString small = path("small");
        QVERIFY(QDir().mkpath(small));
        // Any result but 0 skips the test, including a mount program that is absent or cannot
        // start.
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", small}) != 0)
            QSKIP("Needs a small tmpfs; mounting is not allowed here.");
        // Set up only once the mount has succeeded, and run on every way out, so a failed check
        // does not leave the volume mounted inside the temporary directory.
        const auto unmount = qScopeGuard([small] { QProcess::execute("umount", {small}); });
        // Declares 1,048,576 bytes against a volume of 65,536. The archive itself lies outside
        // that volume and is small, so the declared size must be what is held against the free
        // space.
        const QString archive = archiveOf({1024 * 1024});
        // The default limit is wide enough here that the disk message, not the damaged one, is
        // expected.
        const auto error = checkError(archive, small, ArchiveCheck::kDefaultLimit);
        QVERIFY(error.has_value());
        QCOMPARE(error->message(), kDiskFull);
        QVERIFY2(error->details().startsWith("unpacking needs "), qPrintable(error->details()));
    }

    void limitFromTheEnvironment_data() {
        QTest::addColumn<QByteArray>("value"); // empty: unset
        QTest::addColumn<qint64>("limit");
        QTest::newRow("unset") << QByteArray() << ArchiveCheck::kDefaultLimit;
        QTest::newRow("lower") << QByteArray("1000") << qint64(1000);
        // The variable can lower the limit but not lift it above the default.
        QTest::newRow("higher is not taken")
            << QByteArray("99999999999") << ArchiveCheck::kDefaultLimit;
        QTest::newRow("not a number") << QByteArray("lots") << ArchiveCheck::kDefaultLimit;
        // Zero would refuse every archive with content, so it counts as no setting, like text that
        // is no number.
        QTest::newRow("zero") << QByteArray("0") << ArchiveCheck::kDefaultLimit;
    }
    void limitFromTheEnvironment() {
        QFETCH(QByteArray, value);
        QFETCH(qint64, limit);
        // The environment belongs to the whole process; without this a failed row would hand its
        // limit to later tests.
        const auto restore = qScopeGuard([] { qunsetenv("CARTWHEEL_UNPACK_LIMIT"); });
        if (value.isEmpty())
            qunsetenv("CARTWHEEL_UNPACK_LIMIT");
        else
            qputenv("CARTWHEEL_UNPACK_LIMIT", value);
        QCOMPARE(ArchiveCheck::unpackLimit(), limit);
    }

    // The installer's unpack step refuses before its unpacker writes anything.
    void unzipChecksFirst() {
        const auto restore = qScopeGuard([] { qunsetenv("CARTWHEEL_UNPACK_LIMIT"); });
        qputenv("CARTWHEEL_UNPACK_LIMIT", "1000");
        // Together 1200 bytes against a limit of 1000, while each entry alone would fit.
        const QString archive = archiveOf({600, 600});
        const QString destination = path("unzip-out");
        QVERIFY(QDir().mkpath(destination));
        const auto outcome = runTask(finished(AresInstaller::unzip(archive, destination)));
        QVERIFY(outcome.finished);
        const auto error = outcome.errorAs<AppError>();
        QVERIFY(error.has_value());
        QCOMPARE(error->message(), kDamaged);
        // The directory existed and was empty beforehand, so an empty listing shows that the
        // refusal came before the first write.
        QCOMPARE(entryNames(destination), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestArchiveCheck)
#include "tst_archivecheck.moc"
