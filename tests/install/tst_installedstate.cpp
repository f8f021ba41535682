/*
 * Checks what the program concludes from the files it finds on disk: where the support folder
 * lies, how work folders are named, which version is installed and which copy of the emulator is
 * found. A test that touches the disk creates a TestHome first, lays out files below it, then
 * calls Paths or AresInstaller and compares the answer. No emulator is started; empty folders and
 * short text files stand in for one. initTestCase calls useTestApplicationNames before any test
 * runs.
 */
#include "TestHome.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

namespace {

// Creates the parent folders first, since QFile::open does not. Without `bytes` the file is left
// empty. It is closed when the function returns, so the caller reads the full content.
void writeFile(const QString& path, const QByteArray& bytes = {}) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // QVERIFY returns from this helper only: the test is marked as failed, but its next statement
    // still runs.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestInstalledState : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    void supportFolderIsNotCreatedByAsking() {
        TestHome home;
        QCOMPARE(Paths::support(), home.path() + QStringLiteral("/.local/share/Rivvet64 Player"));
        // Has to come before ensureSupport(): it shows that support() worked out the path without
        // touching the disk.
        QVERIFY(!QFileInfo::exists(Paths::support()));
        Paths::ensureSupport();
        QVERIFY(QFileInfo(Paths::support()).isDir());
        Paths::ensureSupport(); // an existing folder is fine
    }

    void workFoldersAreFreshAndDistinct() {
        TestHome home;
        const QString a = Paths::newWorkDir(QStringLiteral("download-ares"));
        // The same prefix twice, so the difference has to come from the generated suffix.
        const QString b = Paths::newWorkDir(QStringLiteral("download-ares"));
        QVERIFY(a != b);
        // The suffix has the shape of a UUID: 8-4-4-4-12 hex digits in capitals, without braces.
        // The anchors let nothing stand before or after it.
        const QRegularExpression form(QStringLiteral(
            "^download-ares-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
        for (const QString& dir : {a, b}) {
            QVERIFY2(form.match(QFileInfo(dir).fileName()).hasMatch(), qPrintable(dir));
            QCOMPARE(QFileInfo(dir).path(), Paths::support());
            QVERIFY(QDir(dir).isEmpty());
        }
    }

    void workFolderFailureIsThePlatformError() {
        TestHome home;
        // A file where the support folder should be makes every creation fail.
        writeFile(Paths::support(), "not a folder");
        try {
            // Reaching QFAIL means nothing was thrown; it records the failure and returns from the
            // test.
            Paths::newWorkDir(QStringLiteral("download-game"));
            QFAIL("expected a failure");
        } catch (const PlatformError& e) {
            QCOMPARE(e.domain(), QStringLiteral("NSCocoaErrorDomain"));
        }
    }

    void installedVersion_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("no file") << false << QByteArray() << QString();
        QTest::newRow("empty") << true << QByteArray() << QString();
        QTest::newRow("blank") << true << QByteArray("  \n\t \r\n") << QString();
        QTest::newRow("tag") << true << QByteArray("v146") << QStringLiteral("v146");
        QTest::newRow("tag and line end") << true << QByteArray("v146\n") << QStringLiteral("v146");
        QTest::newRow("padded") << true << QByteArray("  v146 \r\n") << QStringLiteral("v146");
        // The bytes ff and fe cannot occur in UTF-8, so the file as a whole names no version; the
        // readable "v1" is not salvaged.
        QTest::newRow("not utf-8") << true << QByteArray("v1\xff\xfe") << QString();
    }
    void installedVersion() {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        TestHome home;
        if (present) writeFile(Paths::inSupport(Paths::versionFileName), content);
        const auto version = AresInstaller::installedVersion();
        // An empty `expected` demands no value at all: an optional holding an empty string would
        // fail here.
        if (expected.isEmpty())
            QVERIFY(!version);
        else
            QCOMPARE(version.value_or(QString()), expected);
    }

    void externalAppTakesTheFirstThatExists() {
        TestHome home;
        const QString system = home.path() + QStringLiteral("/sys/Applications/ares.app");
        const QString user = home.path() + QStringLiteral("/Applications/ares.app");
        const QStringList candidates{system, user};
        // Three stages: neither path exists, then only the second, then both. The last one shows
        // that list order decides, not which was created first.
        QVERIFY(!AresInstaller::externalApp(candidates));
        QDir().mkpath(user);
        QCOMPARE(AresInstaller::externalApp(candidates).value_or(QString()), user);
        writeFile(system); // a plain file counts: only existence is tested
        QCOMPARE(AresInstaller::externalApp(candidates).value_or(QString()), system);
    }

    void externalCandidatesInOrder() {
        TestHome home;
        const QStringList candidates = AresInstaller::externalCandidates();
        // Guards the two at() calls, which need a valid index. Further candidates may follow and
        // are not checked.
        QVERIFY(candidates.size() >= 2);
        QCOMPARE(candidates.at(0), QStringLiteral("/Applications/ares.app"));
        QCOMPARE(candidates.at(1), home.path() + QStringLiteral("/Applications/ares.app"));
    }

    void findApp_data() {
        QTest::addColumn<QString>("bundle"); // relative to the searched folder
        QTest::addColumn<bool>("found");
        QTest::newRow("level 1") << "ares.app" << true;
        QTest::newRow("level 2") << "ares-v146/ares.app" << true;
        // The bundle itself counts as a level: four folders plus ares.app make 5, the deepest that
        // is found. One more folder makes 6.
        QTest::newRow("level 5") << "a/b/c/d/ares.app" << true;
        QTest::newRow("level 6") << "a/b/c/d/e/ares.app" << false;
        QTest::newRow("hidden folder") << ".hidden/ares.app" << false;
        QTest::newRow("hidden deeper") << "a/.b/ares.app" << false;
        QTest::newRow("other case") << "a/Ares.app" << false;
        QTest::newRow("longer name") << "a/ares.app.bak" << false;
        QTest::newRow("macOS metadata folder") << "__MACOSX/ares-v146/ares.app" << false;
        QTest::newRow("metadata folder deeper") << "ares-v146/__MACOSX/ares.app" << false;
    }
    void findApp() {
        QFETCH(QString, bundle);
        QFETCH(bool, found);
        TestHome home;
        const QString root = home.path() + QStringLiteral("/Ares");
        // Only folders are made, with no program in them, so a match rests on the bundle's name
        // and place.
        QDir().mkpath(root + u'/' + bundle + QStringLiteral("/Contents/MacOS"));
        const auto result = AresInstaller::findApp(root);
        // A mismatch ends the test here, so the next line reads `*result` only when it holds a
        // value.
        QCOMPARE(result.has_value(), found);
        if (found) QCOMPARE(*result, root + u'/' + bundle);
    }

    void findAppOnMissingFolderAndNested() {
        TestHome home;
        QVERIFY(!AresInstaller::findApp(home.path() + QStringLiteral("/nowhere")));
        // The first match is returned and never entered.
        const QString root = home.path() + QStringLiteral("/Ares");
        QDir().mkpath(root + QStringLiteral("/x/ares.app/ares.app"));
        QCOMPARE(AresInstaller::findApp(root).value_or(QString()),
                 root + QStringLiteral("/x/ares.app"));
    }
};

QTEST_GUILESS_MAIN(TestInstalledState)
#include "tst_installedstate.moc"
