/*
 * Runs the model's reset against prepared support folders, settings and a kept release list, then
 * checks what is left on disk and what the model tells the user. One test has everything
 * deletable, one pins chosen files so that their removal fails, one follows the release check
 * across a reset with a local server, and one resets with nothing there. What the reset must leave
 * alone is planted next to what it must delete. The files and settings have to be in place before
 * the model is made and reset.
 */
#include "FakeServer.h"
#include "Pinned.h"
#include "RunTask.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/release/ReleaseListRequest.h"
#include "platform/InstanceKey.h"
#include "platform/ServiceAddresses.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <vector>

namespace {
// Creates the missing parent folders too, and empties a file that already exists. A failed QVERIFY
// in here returns only from this helper: the test is marked as failed but its body runs on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A release list kept by the cache, as a check for updates leaves it.
QString keptReleaseList() {
    // Lies a few folders deep, so the reset has to remove the cache folder with everything in it.
    return ReleaseListRequest::cacheFolder() + QStringLiteral("/data8/1/kept.d");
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
        // This and the next few names end in a varying suffix, as interrupted work leaves them, so
        // the reset cannot find them by exact name.
        QDir().mkpath(Paths::inSupport(QStringLiteral("Ares-failed-1234")));
        touch(Paths::inSupport(QStringLiteral("download-game-5678/Rivvet64.z64")));
        touch(Paths::inSupport(QStringLiteral("Ares-deleting-9ABC/ares.app/x")));
        touch(Paths::inSupport(QStringLiteral("ares-version.txt.DEF0")));
        touch(Paths::inSupport(Paths::gameTempPrefix + QStringLiteral("1357")));
        touch(Paths::inSupport(QStringLiteral("notes.txt"))); // not ours: stays
        touch(keptReleaseList());
        // The locks' folder that holds the kept lists is not the reset's.
        const QString lockBeside = InstanceKey::folder() + QStringLiteral("/some.lock");
        touch(lockBeside);
        // The user's own copy lies outside the support folder. The reset must forget the setting
        // that points to it but leave the copy itself alone.
        const QString own = home.path() + QStringLiteral("/Applications/ares.app");
        QDir().mkpath(own);
        Settings::setExternalAresPath(own);
        // A preference, not something downloaded: it has to survive the reset, which therefore
        // cannot simply clear all settings.
        Settings::setFullscreen(true);

        AppModel model;
        // Shows that the setting took effect; otherwise the check after the reset that no external
        // copy is in use would prove nothing.
        QVERIFY(model.usingExternalAres());
        model.reset();

        // Lists the whole folder instead of probing each name, so a leftover that the reset misses
        // shows up by name in the failure.
        QStringList left =
            QDir(Paths::support()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left, QStringList{QStringLiteral("notes.txt")});
        QVERIFY(!QFileInfo::exists(ReleaseListRequest::cacheFolder()));
        QVERIFY(QFileInfo::exists(lockBeside));
        QVERIFY(QFileInfo::exists(own));
        QVERIFY(!Settings::externalAresPath());
        QVERIFY(Settings::fullscreen());
        QVERIFY(!model.setupDone());
        QVERIFY(!model.usingExternalAres());
        QVERIFY(!model.aresVersion());
        // The text is spelled out here, so a change of the wording has to be made in this test as
        // well.
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("Everything was deleted. The next click downloads it again."));
    }

    // Whatever refuses to go stays and is named, one line each; everything else still goes,
    // and the notice that everything was deleted is not shown.
    void refusedRemovals_data() {
        // Inside the support folder; "settings": the file; "release list": the kept list.
        QTest::addColumn<QStringList>("pinned");
        // Names the top entry, not the pinned file: a file deep inside "Ares" makes the details
        // speak of "Ares" once.
        QTest::addColumn<QStringList>("refused"); // the reset targets named in the details
        const QString program = QStringLiteral("Ares/ares.app/Contents/MacOS/ares");
        QTest::newRow("a file deep in Ares") << QStringList{program} << QStringList{"Ares"};
        QTest::newRow("two entries") << QStringList{program, QStringLiteral("Ares-old/keep/file")}
                                     << QStringList{"Ares", "Ares-old"};
        QTest::newRow("the settings") << QStringList{"settings"} << QStringList{"settings"};
        QTest::newRow("the kept release list")
            << QStringList{"release list"} << QStringList{"release list"};
    }
    void refusedRemovals() {
        QFETCH(QStringList, pinned);
        QFETCH(QStringList, refused);
        TestHome home;
        // Beside each file that may be pinned in a copy lies one that never is, Info.plist in
        // "Ares" and "other" in "Ares-old". They show that one refusal does not stop the rest of
        // the folder from being deleted.
        touch(Paths::inSupport(QStringLiteral("Ares/ares.app/Contents/MacOS/ares")));
        touch(Paths::inSupport(QStringLiteral("Ares/ares.app/Contents/Info.plist")));
        touch(Paths::inSupport(QStringLiteral("Ares-old/keep/file")));
        touch(Paths::inSupport(QStringLiteral("Ares-old/other")));
        touch(Paths::inSupport(Paths::gameFileName));
        touch(Paths::inSupport(Paths::versionFileName));
        touch(keptReleaseList());
        const QString own = home.path() + QStringLiteral("/Applications/ares.app");
        QDir().mkpath(own);
        Settings::setExternalAresPath(own);
        const QString settingsFile = QSettings().fileName();
        // Turns a table entry into the path to pin: two words stand for files outside the support
        // folder, anything else is a path inside it.
        const auto pathOf = [&](const QString& entry) {
            return entry == QStringLiteral("settings")       ? settingsFile
                   : entry == QStringLiteral("release list") ? keptReleaseList()
                                                             : Paths::inSupport(entry);
        };

        // The pins are kept in a list that lasts until the test ends, so they still exist during
        // the reset and during the checks of what stayed.
        std::vector<std::unique_ptr<Pinned>> pins;
        for (const QString& entry : pinned) {
            pins.push_back(std::make_unique<Pinned>(pathOf(entry)));
            // Where a pinned file could be deleted all the same, there would be no refusal to
            // test, so the row is skipped instead of failing.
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
        // Holds how each line must begin. The full name of a parked folder is not known
        // beforehand, so only its prefix is expected. In the row with two entries both prefixes
        // are the same, and the number of lines shows that both were reported.
        QStringList expected;
        for (const QString& target : refused)
            expected << (target == QStringLiteral("settings") ? settingsFile
                         : target == QStringLiteral("release list")
                             ? ReleaseListRequest::cacheFolder()
                         : asideNamed(target) ? Paths::inSupport(Paths::aresDeletingPrefix)
                                              : Paths::inSupport(target));
        const QStringList lines = model.errorDetails().split(u'\n');
        // Has to come before the loop: on a mismatch QCOMPARE leaves the test, so `expected[i]`
        // cannot run past its end.
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].startsWith(expected[i]), qPrintable(lines[i]));
            // The path alone is not enough; a colon and a space must set it off from what follows.
            QVERIFY2(lines[i].contains(QStringLiteral(": ")), qPrintable(lines[i]));
        }
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresName)));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        // The user's own copy still exists at `own`, yet the model must not find it, even when the
        // settings file refused to change.
        QVERIFY(!model.locateAres());

        // What refused stays (under its parked folder); everything that could go is gone.
        const QStringList parked =
            QDir(Paths::support()).entryList({Paths::aresDeletingPrefix + u'*'}, QDir::Dirs);
        // Checks both directions: the list stays when it was pinned and is gone in every other
        // row.
        QCOMPARE(QFileInfo::exists(keptReleaseList()), refused.contains("release list"));
        for (const QString& entry : pinned) {
            if (entry == QStringLiteral("settings") || entry == QStringLiteral("release list"))
                continue;
            // Drops the copy's own name, which the parking changed: "Ares-old/keep/file" becomes
            // "keep/file", to be looked for in each parked folder.
            const QString inside = entry.section(u'/', 1);
            const bool kept = std::any_of(parked.begin(), parked.end(), [&](const QString& p) {
                return QFileInfo::exists(Paths::inSupport(p + u'/' + inside));
            });
            QVERIFY2(kept, qPrintable(entry));
        }
        // A copy that could be deleted completely leaves no parked folder. With only the file in
        // "Ares" pinned there is one, although "Ares-old" existed too; with the settings or the
        // release list pinned there is none.
        QCOMPARE(parked.size(), int(std::count_if(refused.begin(), refused.end(), asideNamed)));
        for (const QString& p : parked) {
            // Each parked folder is checked for both unpinned files, since its name does not tell
            // which copy it was.
            QVERIFY(!QFileInfo::exists(
                Paths::inSupport(p + QStringLiteral("/ares.app/Contents/Info.plist"))));
            QVERIFY(!QFileInfo::exists(Paths::inSupport(p + QStringLiteral("/other"))));
        }
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::gameFileName)));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::versionFileName)));
        // Read from the disk: QSettings keeps an unsaved removal in its own cache.
        QFile stored(settingsFile);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // The key is still in the file exactly when the file was pinned. In the other rows a
        // failure elsewhere must not keep the setting from being removed on disk.
        QCOMPARE(stored.readAll().contains("externalAresPath"), refused.contains("settings"));
    }

    // In the same process, as in the window: the check after a reset asks for the whole list
    // again, not the one it "deleted", and the answer is kept again for the checks after it.
    void theNextCheckAfterAResetAsksAfresh() {
        TestHome home;
        FakeServer github;
        QVERIFY(github.start());
        // The handler refers to this variable, so assigning to it changes what the server answers
        // from the next request on.
        QByteArray tag = "v140";
        github.on("GET", QStringLiteral("/repos/ares-emulator/ares/releases/latest"),
                  [&tag](const FakeServer::Request&) {
                      FakeServer::Response response = FakeServer::json(
                          "{\"tag_name\":\"" + tag +
                          "\",\"assets\":[{\"name\":\"ares-macos-universal.zip\",\"size\":5,"
                          "\"browser_download_url\":\"https://files.example/a.zip\"}]}");
                      // The ETag would let a later request ask only whether the list has changed,
                      // and the max-age keeps the answer fresh for ten minutes, far longer than
                      // the test takes.
                      response.headers.append({QByteArray("ETag"), "\"" + tag + "\""});
                      response.headers.append(
                          {QByteArray("Cache-Control"), QByteArray("public, max-age=600")});
                      return response;
                  });
        ServiceAddresses addresses = ServiceAddresses::defaults();
        addresses.githubApi = github.url(QStringLiteral("/"));
        ServiceAddresses::setCurrent(addresses);
        // The addresses apply to the whole process. The guard puts them back even when a failed
        // check leaves the test early, so later tests do not talk to this server.
        const auto backToDefaults =
            qScopeGuard([] { ServiceAddresses::setCurrent(ServiceAddresses::defaults()); });
        // Waits for the check to finish. A failure becomes a text that matches no tag, so the
        // comparison fails and shows it.
        const auto newestTag = [] {
            const auto outcome =
                runTask(AresInstaller::fetchLatest(ReleaseSource::mac(), {}, makeCancelHandle()));
            return outcome.value ? outcome.value->tag : QStringLiteral("(failed)");
        };

        QCOMPARE(newestTag(), QStringLiteral("v140"));
        tag = "v141";
        QCOMPARE(newestTag(), QStringLiteral("v140")); // still fresh: not asked for
        // The count shows that the second answer came from the kept list and not from the server.
        QCOMPARE(github.requests().size(), 1);

        AppModel model;
        model.reset();
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("Everything was deleted. The next click downloads it again."));
        QCOMPARE(newestTag(), QStringLiteral("v141"));
        QCOMPARE(github.requests().size(), 2);
        // An ETag sent here would mean that something of the old list survived the reset, and the
        // server could then be asked merely to confirm it.
        QCOMPARE(github.requests().last().header("If-None-Match"), QByteArray());
        tag = "v142";
        QCOMPARE(newestTag(), QStringLiteral("v141")); // kept again
        // Still two requests although the server now has v142: the reset empties the cache once
        // and does not switch it off.
        QCOMPARE(github.requests().size(), 2);
    }

    // Having nothing to delete is no failure: the notice is the same as after a full reset.
    void resetOnAnEmptyMachine() {
        TestHome home;
        AppModel model;
        model.didExit({1, 0.1, QStringLiteral("boom")}, false, std::nullopt); // an error on screen
        // Makes sure there is an error to clear; without it the last check would pass even if the
        // reset left old errors standing.
        QVERIFY(model.errorMessage());
        model.reset();
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("Everything was deleted. The next click downloads it again."));
        QVERIFY(!model.errorMessage());
    }
};

// Runs without a window system but with an application object, whose event loop the local server
// and the release requests depend on.
QTEST_GUILESS_MAIN(TestReset)
#include "tst_reset.moc"
