/*
 * Checks which state an AppModel derives from the files under the support folder and from the
 * stored settings, without a download or a run of the emulator. A test prepares disk and settings,
 * then creates a model, which reads both while it is constructed; changes made later behind its
 * back count only after refreshState(). The remaining tests cover what the setters store and
 * signal, the clean-up done by recover(), and how the properties look from QML. Every test
 * declares its TestHome ahead of any model, so the model is destroyed first.
 */
#include "TestHome.h"
#include "app/AppModel.h"
#include "install/Paths.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Opening with WriteOnly is what creates the file, and it empties one that already exists. A
// failed QVERIFY here returns only from this helper: the failure is recorded, but the calling test
// runs on.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A managed copy in "Ares" with a version file.
void installManagedCopy(const QString& tag) {
    // Only the folders of the bundle are made, with no program inside. That is enough for
    // setupDone(), which these tests expect to be true with this and an empty game file.
    QDir().mkpath(Paths::inSupport(QStringLiteral("Ares/ares-v1/ares.app/Contents/MacOS")));
    QFile version(Paths::inSupport(Paths::versionFileName));
    QVERIFY(version.open(QIODevice::WriteOnly));
    version.write(tag.toUtf8());
}

} // namespace

class TestModelState : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this slot before all the others, so the names are set before a test touches
    // QSettings.
    void initTestCase() { useTestApplicationNames(); }

    void freshMachine() {
        TestHome home;
        AppModel model;
        QCOMPARE(model.stage(), AppModel::Stage::Idle);
        QVERIFY(!model.setupDone());
        QVERIFY(!model.usingExternalAres());
        QVERIFY(!model.aresVersion());
        QVERIFY(!model.fullscreen());
        QVERIFY(!model.errorMessage());
        QVERIFY(!model.notice());
        QVERIFY(!model.fraction());
        QVERIFY(!model.task());
        // Creation does not write the setting back.
        QVERIFY(!QSettings().contains(QStringLiteral("fullscreen")));
    }

    void creationReadsFullscreen() {
        TestHome home;
        Settings::setFullscreen(true);
        AppModel model;
        QVERIFY(model.fullscreen());
    }

    void setupNeedsBoth() {
        TestHome home;
        touch(Paths::inSupport(Paths::gameFileName));
        // A temporary model is enough, because construction already reads the disk. The order is
        // game alone, emulator alone, then both, and only the last counts as set up.
        QVERIFY(!AppModel().setupDone());
        QFile::remove(Paths::inSupport(Paths::gameFileName));
        installManagedCopy(QStringLiteral("v146"));
        {
            AppModel model;
            QVERIFY(!model.setupDone());
            QCOMPARE(model.aresVersion().value_or(QString()), QStringLiteral("v146"));
        }
        touch(Paths::inSupport(Paths::gameFileName));
        QVERIFY(AppModel().setupDone());
    }

    void ownCopyWinsWhileItExists() {
        TestHome home;
        installManagedCopy(QStringLiteral("v146"));
        const QString own = home.path() + QStringLiteral("/Apps/ares.app");
        QDir().mkpath(own);
        Settings::setExternalAresPath(own);

        AppModel model;
        QVERIFY(model.usingExternalAres());
        // No version is reported for the player's own copy, although the managed copy's version
        // file still says v146.
        QVERIFY(!model.aresVersion());
        QCOMPARE(model.locateAres().value_or(QString()), own);

        // Vanished: the managed copy counts again, and the setting is kept.
        QDir(own).removeRecursively();
        model.refreshState();
        QVERIFY(!model.usingExternalAres());
        QCOMPARE(model.aresVersion().value_or(QString()), QStringLiteral("v146"));
        QCOMPARE(model.locateAres().value_or(QString()),
                 Paths::inSupport(QStringLiteral("Ares/ares-v1/ares.app")));
        QCOMPARE(Settings::externalAresPath().value_or(QString()), own);

        // Back again: used again.
        QDir().mkpath(own);
        model.refreshState();
        QVERIFY(model.usingExternalAres());
    }

    // Nothing on disk changes between construction and refreshState(), so the values stay equal
    // and each signal still comes exactly once. Skipping equal values would give 0 here, and
    // assigning a field twice would give 2. The spies are attached after construction, so they
    // count the refresh alone.
    void refreshAssignsEachFieldOnce() {
        TestHome home;
        AppModel model;
        QSignalSpy setup(&model, &AppModel::setupDoneChanged);
        QSignalSpy external(&model, &AppModel::usingExternalAresChanged);
        QSignalSpy version(&model, &AppModel::aresVersionChanged);
        model.refreshState();
        QCOMPARE(setup.size(), 1);
        QCOMPARE(external.size(), 1);
        QCOMPARE(version.size(), 1);
    }

    void fullscreenSetterAlwaysWrites() {
        TestHome home;
        AppModel model;
        QSignalSpy changed(&model, &AppModel::fullscreenChanged);
        model.setFullscreen(false); // same value: still written
        QVERIFY(QSettings().contains(QStringLiteral("fullscreen")));
        QCOMPARE(QSettings().value(QStringLiteral("fullscreen")).toBool(), false);
        model.setFullscreen(true);
        QCOMPARE(QSettings().value(QStringLiteral("fullscreen")).toBool(), true);
        // Both calls signal, even the first, which set false over false.
        QCOMPARE(changed.size(), 2);
    }

    // A process killed while it wrote the settings leaves QSettings' lock file; the next
    // command clears it up, whether or not it writes a setting.
    void killedSettingsWriteLeavesNoLock() {
        TestHome home;
        Settings::setFullscreen(false);
        const QString lockFile = Settings::fileName() + QStringLiteral(".lock");
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // QLockFile's destructor would remove the file, so the child must leave through
            // _exit(), which runs no destructors or exit handlers. That also keeps the child from
            // destroying its copy of the test's objects.
            QLockFile lock(lockFile);
            ::_exit(lock.tryLock(0) ? 0 : 1); // gone without unlocking, as if killed
        }
        int status = 0;
        // Until the child is reaped its process id still exists, and QLockFile records that id in
        // the file to tell whether the owner is alive. Exit status 0 means that the child did get
        // the lock.
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Without this check the test would also pass if no lock file had been left behind.
        QVERIFY(QFileInfo::exists(lockFile));
        AppModel model;
        model.recover();
        QVERIFY(!QFileInfo::exists(lockFile));
        QCOMPARE(Settings::fullscreen(), false);
    }

    void clearMessagesLeavesOffersAndProgress() {
        TestHome home;
        AppModel model;
        model.setOfferExternal(QStringLiteral("/Applications/ares.app"));
        model.setUpdateOffer(AresRelease{QStringLiteral("v147"), {}, {}, 1, {}});
        model.progress(500, 1000);
        model.clearMessages();
        QVERIFY(model.offerExternal());
        QVERIFY(model.updateOffer());
        // 500 of 1000 gives 0.5; the fallback of -1 keeps a missing fraction from matching.
        QCOMPARE(model.fraction().value_or(-1), 0.5);
        QVERIFY(!model.detailLine().isEmpty());
    }

    void qmlSeesNoneAsUndefined() {
        TestHome home;
        AppModel model;
        // An empty optional arrives as an invalid QVariant, which QML shows as undefined. Writing
        // works the same way: an invalid QVariant clears the offer.
        QVERIFY(!model.property("errorMessage").isValid());
        QVERIFY(!model.property("fraction").isValid());
        model.setProperty("offerExternal", QStringLiteral("/x/ares.app"));
        QCOMPARE(model.offerExternal().value_or(QString()), QStringLiteral("/x/ares.app"));
        model.setProperty("offerExternal", QVariant());
        QVERIFY(!model.offerExternal());
        QCOMPARE(model.property("canCancel").toBool(), false);
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestModelState)
#include "tst_modelstate.moc"
