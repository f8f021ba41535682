// Libraries opened on first need: functions typed by their headers, a clear failure for a
// library or a function that is not there, and the program's users of libarchive, libplist and
// libcrypto when those cannot be loaded.
#include "Patience.h"
#include "ZipBuilder.h"
#include "install/InstallTexts.h"
#include "platform/LazyLibrary.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <archive.h>

namespace {

const QString kAbcDigest =
    QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

const char kInfoPlist[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<plist version=\"1.0\"><dict><key>CFBundleExecutable</key><string>ares</string></dict>"
    "</plist>\n";

} // namespace

class TestLazyLibrary : public QObject {
    Q_OBJECT
private slots:
    // The soname is the one of the library built against, so its header describes it.
    void resolvesFunctionsAsTheirHeaderDeclaresThem() {
        const LazyLibrary library(CARTWHEEL_LIBARCHIVE_SONAME);
        const auto version = CARTWHEEL_LAZY_FUNCTION(library, archive_version_number);
        QCOMPARE(version(), ARCHIVE_VERSION_NUMBER);
    }

    void anEmptyNameIsTheProgramItself() {
        const LazyLibrary program("");
        const auto version = CARTWHEEL_LAZY_FUNCTION(program, qVersion);
        QCOMPARE(QString::fromLatin1(version()), QString::fromLatin1(qVersion()));
    }

    void whatIsNotThereIsReportedNotCalled_data() {
        QTest::addColumn<QByteArray>("soname");
        QTest::addColumn<QByteArray>("function");
        QTest::newRow("no such library")
            << QByteArray("libcartwheel-no-such-library.so.7") << QByteArray("archive_read_new");
        QTest::newRow("no such function")
            << QByteArray(CARTWHEEL_LIBARCHIVE_SONAME) << QByteArray("archive_no_such_function");
    }
    void whatIsNotThereIsReportedNotCalled() {
        QFETCH(QByteArray, soname);
        QFETCH(QByteArray, function);
        try {
            const LazyLibrary library(soname.constData());
            library.resolve<decltype(archive_read_new)>(function.constData());
            QFAIL("no failure");
        } catch (const LazyLibrary::Missing& missing) {
            QCOMPARE(missing.library(), QString::fromLatin1(soname));
            QVERIFY(!missing.reason().isEmpty());
            QVERIFY2(QByteArray(missing.what()).startsWith(soname + ": "), missing.what());
        }
    }

    // Each user, run in a process of its own, with its library and with a library of the same
    // name that lacks its functions: hashing goes on with Qt's code, a property list reads as
    // unreadable and says why once, and an archive check fails with the sentence for it.
    void theUsersWithoutTheirLibraries_data() {
        QTest::addColumn<bool>("libraries");
        QTest::newRow("with their libraries") << true;
        QTest::newRow("without them") << false;
    }
    void theUsersWithoutTheirLibraries() {
        QFETCH(bool, libraries);
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("release.zip"));
        ZipBuilder builder(zip);
        builder.file("ares/ares", "program", 0755);
        QVERIFY2(builder.close(), qPrintable(builder.error()));
        const QString plist = dir.filePath(QStringLiteral("Info.plist"));
        QFile plistFile(plist);
        QVERIFY(plistFile.open(QIODevice::WriteOnly));
        plistFile.write(kInfoPlist);
        plistFile.close();

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!libraries) {
            const QString stand_ins = dir.filePath(QStringLiteral("lib"));
            QVERIFY(QDir().mkpath(stand_ins));
            for (const char* soname : {CARTWHEEL_LIBARCHIVE_SONAME, CARTWHEEL_LIBPLIST_SONAME,
                                       CARTWHEEL_LIBCRYPTO_SONAME})
                QVERIFY(QFile::copy(QStringLiteral(CARTWHEEL_NO_FUNCTIONS),
                                    stand_ins + u'/' + QLatin1String(soname)));
            env.insert(QStringLiteral("LD_LIBRARY_PATH"), stand_ins);
        }
        QProcess users;
        users.setProcessEnvironment(env);
        users.start(QStringLiteral(CARTWHEEL_LIBRARY_USERS), {zip, plist});
        QVERIFY(users.waitForFinished(patienceMs()));
        const QString err = QString::fromUtf8(users.readAllStandardError());
        QCOMPARE(users.exitStatus(), QProcess::NormalExit);
        QCOMPARE(users.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(users.readAllStandardOutput()).split(u'\n');
        // Every user ran twice: the second time gives the same and says nothing more.
        QCOMPARE(lines.mid(3, 3), lines.mid(0, 3));

        QCOMPARE(lines.value(0), QStringLiteral("sha256 ") + kAbcDigest);
        if (libraries) {
            QCOMPARE(lines.value(1), QStringLiteral("plist ares"));
            QCOMPARE(lines.value(2), QStringLiteral("archive ok"));
            QCOMPARE(err, QString());
            return;
        }
        QCOMPARE(lines.value(1), QStringLiteral("plist none"));
        QVERIFY2(lines.value(2).startsWith(
                     QStringLiteral("archive ") + InstallTexts::unpackLibraryMissing.onLinux +
                     QStringLiteral(" | ") + CARTWHEEL_LIBARCHIVE_SONAME + QStringLiteral(": ")),
                 qPrintable(lines.value(2)));
        QCOMPARE(
            err.count(QStringLiteral("Cannot read property lists: ") + CARTWHEEL_LIBPLIST_SONAME),
            1);
        QCOMPARE(err.count(QStringLiteral("SHA-256 falls back to Qt's slower code: ") +
                           CARTWHEEL_LIBCRYPTO_SONAME),
                 1);
    }
};

QTEST_GUILESS_MAIN(TestLazyLibrary)
#include "tst_lazylibrary.moc"
