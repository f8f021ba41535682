/*
 * Feeds made-up exits to AppModel::didExit() and checks how they are judged: as a normal run, as a
 * failed start with a hint, or as a failed first run after an update that puts the old copy back.
 * No emulator is started; exit status, running time and error text are passed in. Marker folders
 * inside the copies show afterwards which copy ended up under which name.
 */
#include "FakeAres.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "app/Texts.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// This build's wording; tst_platformtexts checks both columns word for word.
const QString kHint = Texts::runBlockedHint;
const QString kRolledBack =
    QStringLiteral("The new Ares did not work, so the previous version was put back.");

// "Ares" holding a copy and "new-marker", and optionally a set-aside "Ares-old" holding
// "old-marker". Answers the program of the copy in "Ares", as a run of it would have started.
std::optional<FileIdentity> makeCopies(bool withOld) {
    makeFakeAres(Paths::inSupport(Paths::aresName));
    // The marker travels with its folder, so finding it later under another name proves a swap.
    QDir().mkpath(Paths::inSupport(QStringLiteral("Ares/new-marker")));
    if (withOld) QDir().mkpath(Paths::inSupport(QStringLiteral("Ares-old/old-marker")));
    return AresInstaller::installedProgram();
}

} // namespace

class TestLaunchOutcome : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    void judgement_data() {
        // A run fails when it lasts under 3 seconds, or when it ends with a status other than 0
        // and wrote error text. So 2.9 s with status 0 fails, exactly 3.0 s passes despite "boom",
        // and 600 s with status 1 passes when quiet.
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("message"); // empty: a normal run
        QTest::newRow("short, status 0") << 2.9 << 0 << ""
                                         << "Ares stopped right away (exit code 0).\n\n" + kHint;
        QTest::newRow("exactly 3 s") << 3.0 << 0 << "boom"
                                     << "";
        QTest::newRow("long, status 1, quiet") << 600.0 << 1 << ""
                                               << "";
        QTest::newRow("long, status 1, one line")
            << 600.0 << 1 << "bad rom\n"
            << "Ares stopped right away (exit code 1).\n\nbad rom\n\n" + kHint;
        QTest::newRow("negative status") << 0.1 << -1 << ""
                                         << "Ares stopped right away (exit code -1).\n\n" + kHint;
        // Blank lines are dropped and the first five others kept: 1 to 5 appear in the message, 6
        // to 8 do not. The error details still hold the whole text.
        QTest::newRow("five of eight lines")
            << 1.0 << 6 << "1\n\n2\n3\n\n\n4\n5\n6\n7\n8"
            << "Ares stopped right away (exit code 6).\n\n1\n2\n3\n4\n5\n\n" + kHint;
    }
    void judgement() {
        QFETCH(double, seconds);
        QFETCH(int, status);
        QFETCH(QString, errorText);
        QFETCH(QString, message);
        TestHome home;
        const auto started = makeCopies(true);
        QVERIFY(started);
        AppModel model;
        // The flag says whether this was the first run after an update, and the last argument
        // names the program that ran. With false, a failure leaves both copies where they are.
        model.didExit({status, seconds, errorText}, false, started);
        QCOMPARE(model.stage(), AppModel::Stage::Idle);
        if (message.isEmpty()) {
            QVERIFY(!model.errorMessage());
            // A good run discards the set-aside copy.
            QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        } else {
            QCOMPARE(model.errorMessage().value_or(QString()), message);
            QCOMPARE(model.errorDetails(), errorText);
            // No rollback without a fresh update.
            QVERIFY(QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares-old/old-marker"))));
            QVERIFY(QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares/new-marker"))));
        }
    }

    void failedFirstRunRollsBack() {
        TestHome home;
        const auto started = makeCopies(true);
        // The previous copy is a bundle too, so the refresh after the rollback finds it.
        QDir().mkpath(Paths::inSupport(QStringLiteral("Ares-old/ares.app")));
        AppModel model;
        // With true, the failed copy is removed, "Ares-old" becomes "Ares", and the message ends
        // with the rollback sentence in place of the hint.
        model.didExit({1, 0.5, QStringLiteral("dyld: missing library")}, true, started);
        QCOMPARE(
            model.errorMessage().value_or(QString()),
            QStringLiteral("Ares stopped right away (exit code 1).\n\ndyld: missing library\n\n") +
                kRolledBack);
        QVERIFY(QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares/old-marker"))));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        QCOMPARE(model.locateAres().value_or(QString()),
                 Paths::inSupport(QStringLiteral("Ares/ares.app")));
        // The failed copy may not remain under a parking name either, since it would take up space
        // unnoticed.
        const QStringList parked =
            QDir(Paths::support()).entryList({QStringLiteral("Ares-failed-*")});
        QVERIFY2(parked.isEmpty(), qPrintable(parked.join(u',')));
    }

    void rollbackThatCannotHappenShowsTheHint() {
        TestHome home;
        QDir().mkpath(Paths::support());
        AppModel model;
        // Nothing set aside to put back.
        model.didExit({1, 0.5, QString()}, true, makeCopies(false));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("Ares stopped right away (exit code 1).\n\n") + kHint);
    }

    void exitKeepsOtherFields() {
        TestHome home;
        AppModel model;
        model.reset(); // leaves its notice
        model.setOfferExternal(QStringLiteral("/x/ares.app"));
        // Ten seconds with status 0 is a normal end, and half a second with status 1 a failed one.
        // Neither may clear the notice or the open offer, which belong to other commands.
        model.didExit({0, 10.0, QString()}, false, std::nullopt);
        QVERIFY(model.offerExternal());
        QVERIFY(model.notice());
        model.didExit({1, 0.5, QStringLiteral("x")}, false, std::nullopt);
        QVERIFY(model.notice());
        QVERIFY(model.offerExternal());
    }
};

QTEST_GUILESS_MAIN(TestLaunchOutcome)
#include "tst_launchoutcome.moc"
