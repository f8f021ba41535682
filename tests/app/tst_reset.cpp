/*
 * Checks that a reset clears the downloaded emulator copies, the game, the version file and
 * leftovers out of the support folder, while files that are not ours, the player's own emulator
 * and other settings stay. Each test makes a TestHome before it touches a path or a setting, fills
 * it if needed, resets through AppModel, and then compares the model's notice or error and, where
 * files were laid out, the disk. Refusals are staged with Pinned entries, which must stay in place
 * through the reset and the checks after it.
 */
#include "Pinned.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "install/Paths.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Makes the missing parent folders and leaves an empty file. A failed QVERIFY returns only from
// here: the test is marked as failed, but its caller runs on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}
} // namespace

class TestReset : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    void deletesTheNamedEntriesAndLeftovers() {
        TestHome home;
        QDir().mkpath(Paths::inSupport(QStringLiteral("Ares/ares.app/Contents/MacOS")));
        QDir().mkpath(Paths::inSupport(QStringLiteral("Ares-old/ares.app")));
        QDir().mkpath(Paths::inSupport(QStringLiteral("Ares-new/ares.app")));
        touch(Paths::inSupport(Paths::gameFileName));
        touch(Paths::inSupport(Paths::versionFileName));
        QDir().mkpath(Paths::inSupport(Paths::partialDownloadsName));
        touch(Paths::inSupport(Paths::partialDownloadsName + QStringLiteral("/emulator.part")));
        const QString work = Paths::newWorkDir(QStringLiteral("download-ares"));
        touch(work + QStringLiteral("/ares.zip"));
        // This and the names below carry made-up endings, so a reset that knew only fixed names
        // would leave them behind.
        QDir().mkpath(Paths::inSupport(QStringLiteral("Ares-failed-1234")));
        touch(Paths::inSupport(QStringLiteral("download-game-5678/Rivvet64.z64")));
        touch(Paths::inSupport(QStringLiteral("Ares-deleting-9ABC/ares.app/x")));
        touch(Paths::inSupport(QStringLiteral("ares-version.txt.DEF0")));
        touch(Paths::inSupport(Paths::gameTempPrefix + QStringLiteral("1357")));
        touch(Paths::inSupport(QStringLiteral("notes.txt"))); // not ours: stays
        const QString own = home.path() + QStringLiteral("/Applications/ares.app");
        QDir().mkpath(own);
        Settings::setExternalAresPath(own);
        // Set so that the check after the reset can show that only the emulator's path is
        // forgotten, not every setting.
        Settings::setFullscreen(true);

        AppModel model;
        // Checked beforehand, so that the opposite answer after the reset proves a change.
        QVERIFY(model.usingExternalAres());
        model.reset();

        // Lists the whole folder instead of asking for each name, so an entry the reset missed
        // shows up in the failure. Hidden entries are not listed.
        QStringList left =
            QDir(Paths::support()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, QStringList{QStringLiteral("notes.txt")});
        QVERIFY(QFileInfo::exists(own));
        QVERIFY(!Settings::externalAresPath());
        QVERIFY(Settings::fullscreen());
        QVERIFY(!model.setupDone());
        QVERIFY(!model.usingExternalAres());
        QVERIFY(!model.aresVersion());
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("Everything was deleted. The next click downloads it again."));
    }

    // Whatever refuses to go stays and is named, one line each; everything else still goes,
    // and the notice that everything was deleted is not shown.
    void refusedRemovals_data() {
        QTest::addColumn<QStringList>("pinned");  // inside the support folder; "settings": the file
        QTest::addColumn<QStringList>("refused"); // the reset targets named in the details
        const QString program = QStringLiteral("Ares/ares.app/Contents/MacOS/ares");
        QTest::newRow("a file deep in Ares") << QStringList{program} << QStringList{"Ares"};
        // The order counts: the lines of the details are compared with these targets by position.
        QTest::newRow("two entries") << QStringList{program, QStringLiteral("Ares-old/keep/file")}
                                     << QStringList{"Ares", "Ares-old"};
        QTest::newRow("the settings") << QStringList{"settings"} << QStringList{"settings"};
    }
    void refusedRemovals() {
        QFETCH(QStringList, pinned);
        QFETCH(QStringList, refused);
        TestHome home;
        touch(Paths::inSupport(QStringLiteral("Ares/ares.app/Contents/MacOS/ares")));
        // A neighbour of the file that may be pinned; it must go even when that one refuses.
        // "Ares-old/other" below has the same part.
        touch(Paths::inSupport(QStringLiteral("Ares/ares.app/Contents/Info.plist")));
        touch(Paths::inSupport(QStringLiteral("Ares-old/keep/file")));
        touch(Paths::inSupport(QStringLiteral("Ares-old/other")));
        touch(Paths::inSupport(Paths::gameFileName));
        touch(Paths::inSupport(Paths::versionFileName));
        const QString own = home.path() + QStringLiteral("/Applications/ares.app");
        QDir().mkpath(own);
        Settings::setExternalAresPath(own);
        const QString settingsFile = QSettings().fileName();

        // Held until the test ends, since the checks need the entries still pinned. Declared after
        // home, so the pins are destroyed before it.
        std::vector<std::unique_ptr<Pinned>> pins;
        for (const QString& entry : pinned) {
            pins.push_back(std::make_unique<Pinned>(
                entry == QStringLiteral("settings") ? settingsFile : Paths::inSupport(entry)));
            // Where a pin has no effect nothing would be refused, and the checks below would fail
            // without saying anything about the reset.
            if (!pins.back()->holds()) QSKIP("this file system refuses nothing");
        }
        AppModel model;
        model.reset();

        QVERIFY(!model.notice());
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("Some downloaded files could not be deleted."));
        // A copy that could not go is renamed aside first: what refused lies in an
        // "Ares-deleting-" folder, and nothing under the copy's own name looks installed.
        const auto asideNamed = [](const QString& target) {
            return target == QStringLiteral("Ares") || target == QStringLiteral("Ares-old");
        };
        // The start of each expected line. Both emulator copies map to the same parked prefix, so
        // for "Ares" and "Ares-old" the two starts are equal and the lines do not tell which copy
        // is which.
        QStringList expected;
        for (const QString& target : refused)
            expected << (target == QStringLiteral("settings") ? settingsFile
                         : asideNamed(target) ? Paths::inSupport(Paths::aresDeletingPrefix)
                                              : Paths::inSupport(target));
        const QStringList lines = model.errorDetails().split(u'\n');
        // Must hold before the loop, which uses the index of one list in the other.
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i) {
            // Only the start can be compared: the parked folder's ending and the path inside it
            // follow.
            QVERIFY2(lines[i].startsWith(expected[i]), qPrintable(lines[i]));
            QVERIFY2(lines[i].contains(QStringLiteral(": ")), qPrintable(lines[i]));
        }
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresName)));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        // The player's own copy must be forgotten here too, even in the row where the settings
        // file refuses the change.
        QVERIFY(!model.locateAres());

        // What refused stays (under its parked folder); everything that could go is gone.
        const QStringList parked =
            QDir(Paths::support()).entryList({Paths::aresDeletingPrefix + u'*'}, QDir::Dirs);
        for (const QString& entry : pinned) {
            // The settings file is not in a parked folder; what it holds is checked at the end.
            if (entry == QStringLiteral("settings")) continue;
            // Drops the copy's own name, which changed with the renaming:
            // "Ares/ares.app/Contents/MacOS/ares" becomes "ares.app/Contents/MacOS/ares", to be
            // looked for in every parked folder.
            const QString inside = entry.section(u'/', 1);
            const bool kept = std::any_of(parked.begin(), parked.end(), [&](const QString& p) {
                return QFileInfo::exists(Paths::inSupport(p + u'/' + inside));
            });
            QVERIFY2(kept, qPrintable(entry));
        }
        // One parked folder for each copy that refused: two in the row with two entries, one when
        // only "Ares" is pinned, and none for the settings, where both copies go completely.
        QCOMPARE(parked.size(), int(std::count_if(refused.begin(), refused.end(), asideNamed)));
        for (const QString& p : parked) {
            QVERIFY(!QFileInfo::exists(
                Paths::inSupport(p + QStringLiteral("/ares.app/Contents/Info.plist"))));
            QVERIFY(!QFileInfo::exists(Paths::inSupport(p + QStringLiteral("/other"))));
        }
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::versionFileName)));
        // Read from the disk: QSettings keeps an unsaved removal in its own cache.
        QFile stored(settingsFile);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // Holds both ways: the key is still on disk if the settings refused, and gone in the other
        // rows.
        QCOMPARE(stored.readAll().contains("externalAresPath"), refused.contains("settings"));
    }

    void resetOnAnEmptyMachine() {
        TestHome home;
        AppModel model;
        // A made-up failed run puts up an error first, so the reset has something to clear
        // although there is nothing to delete.
        model.didExit({1, 0.1, QStringLiteral("boom")}, false, std::nullopt); // an error on screen
        QVERIFY(model.errorMessage());
        model.reset();
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("Everything was deleted. The next click downloads it again."));
        QVERIFY(!model.errorMessage());
    }
};

QTEST_GUILESS_MAIN(TestReset)
#include "tst_reset.moc"
