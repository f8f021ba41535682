/*
 * Hands AppModel::didExit() made-up ends of runs and checks how each is judged, without starting a
 * process. A run is given as exit status, length in seconds, error text and whether a signal ended
 * it; the second argument says whether this was the first run after an update, the third which
 * program had been started. The verdict shows in the error message and in the support directory,
 * where marker directories tell which copy is in "Ares" and which in "Ares-old".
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
#include <csignal>

namespace {

// This build's wording; tst_platformtexts checks both columns word for word.
const QString kHint = Texts::runBlockedHint;
// Spelled out here, so a changed wording in the application makes failedFirstRunRollsBack() fail.
const QString kRolledBack =
    QStringLiteral("The new Ares did not work, so the previous version was put back.");

// "Ares" holding a copy and "new-marker", and optionally a set-aside "Ares-old" holding
// "old-marker". Answers the program of the copy in "Ares", as a run of it would have started.
std::optional<FileIdentity> makeCopies(bool withOld) {
    // The markers are directories inside the copies and move along with them, so after a rollback
    // "old-marker" is found under "Ares". The identity is read last, once the program it describes
    // is in place.
    makeFakeAres(Paths::inSupport(Paths::aresName));
    QDir().mkpath(Paths::inSupport(QStringLiteral("Ares/new-marker")));
    if (withOld) QDir().mkpath(Paths::inSupport(QStringLiteral("Ares-old/old-marker")));
    return AresInstaller::installedProgram();
}

} // namespace

class TestLaunchOutcome : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    // Under 3 seconds a run fails whatever its status: 2.9 with status 0 does, 3.0 does not, even
    // with error text. From there on it takes a non-zero status together with error text: 600
    // seconds with status 1 pass when quiet and fail with "bad rom".
    void judgement_data() {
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
        // Blank lines are dropped before counting, which leaves 1 to 8, and the message shows the
        // first five of them.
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
        // Both copies are there in every row, so a discarded and a kept "Ares-old" can be told
        // apart.
        const auto started = makeCopies(true);
        QVERIFY(started);
        AppModel model;
        model.didExit({status, seconds, errorText}, false, started);
        QCOMPARE(model.stage(), AppModel::Stage::Idle);
        if (message.isEmpty()) {
            QVERIFY(!model.errorMessage());
            // A good run discards the set-aside copy.
            QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        } else {
            QCOMPARE(model.errorMessage().value_or(QString()), message);
            // The message holds a shortened text, the details the whole of it, blank lines and
            // final line break included.
            QCOMPARE(model.errorDetails(), errorText);
            // No rollback without a fresh update.
            QVERIFY(QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares-old/old-marker"))));
            QVERIFY(QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares/new-marker"))));
        }
    }

    // However long it ran and whatever it wrote, a crash is a failure; other signals are not.
    void crashes_data() {
        // A crash can arrive in two forms: as the signal itself, or as the exit status 128 plus
        // its number from a wrapper that passes it on. SIGSEGV is 11, so 11 with the signal flag
        // and 139 without it both count.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signalled");
        QTest::addColumn<bool>("failed");
        for (const auto& [name, signal] : {std::pair{"SIGSEGV", SIGSEGV},
                                           {"SIGBUS", SIGBUS},
                                           {"SIGILL", SIGILL},
                                           {"SIGFPE", SIGFPE},
                                           {"SIGABRT", SIGABRT},
                                           {"SIGSYS", SIGSYS},
                                           {"SIGTRAP", SIGTRAP}}) {
            QTest::addRow("%s", name) << signal << true << true;
            QTest::addRow("%s passed on as 128 + %d", name, signal)
                << 128 + signal << false << true;
        }
        for (const auto& [name, signal] : {std::pair{"SIGTERM", SIGTERM},
                                           {"SIGINT", SIGINT},
                                           {"SIGHUP", SIGHUP},
                                           {"SIGKILL", SIGKILL}}) {
            QTest::addRow("%s", name) << signal << true << false;
            QTest::addRow("%s passed on", name) << 128 + signal << false << false;
        }
        // The same number as SIGSEGV, but without the flag it is a plain exit code. 128 in the
        // next row would stand for signal 0, which is no crash either.
        QTest::newRow("exit code 11") << 11 << false << false;
        QTest::newRow("exit code 128") << 128 << false << false;
    }
    void crashes() {
        QFETCH(int, status);
        QFETCH(bool, signalled);
        QFETCH(bool, failed);
        TestHome home;
        const auto started = makeCopies(true);
        AppModel model;
        // 600 seconds without error text would pass in judgement(), even with a non-zero status,
        // so a failure here can come from the signal alone.
        model.didExit({status, 600.0, QString(), signalled}, false, started);
        if (!failed) {
            QVERIFY(!model.errorMessage());
            // A run ended by one of the other signals counts as a good one, and the set-aside copy
            // is discarded as after a normal quit.
            QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
            return;
        }
        // The status appears as it was handed in: a crash passed on as 139 is shown as 139, not
        // turned back into 11.
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("Ares stopped right away (exit code %1).\n\n").arg(status) + kHint);
        QVERIFY(QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares-old/old-marker"))));
    }

    // The quick-failure window is the caller's to set; the run's length is judged against it.
    void theQuickWindowIsAParameter() {
        TestHome home;
        const auto started = makeCopies(false);
        AppModel model;
        // 600 seconds are short against 3600. With the limit at 0 further down, even 0.001 seconds
        // are long enough.
        model.setShortestNormalRun(3600);
        model.didExit({0, 600.0, QString()}, false, started);
        QVERIFY(model.errorMessage());
        model.setShortestNormalRun(0);
        // Removes the first run's error, so that one found below could only come from the second
        // run.
        model.clearMessages();
        model.didExit({0, 0.001, QString()}, false, started);
        QVERIFY(!model.errorMessage());
    }

    void failedFirstRunRollsBack() {
        TestHome home;
        const auto started = makeCopies(true);
        // The previous copy is a bundle too, so the refresh after the rollback finds it.
        QDir().mkpath(Paths::inSupport(QStringLiteral("Ares-old/ares.app")));
        AppModel model;
        // The same quick failure as in judgement(), but now as the first run after an update,
        // which is what allows the rollback. The closing sentence then tells of the rollback in
        // place of the hint.
        model.didExit({1, 0.5, QStringLiteral("dyld: missing library")}, true, started);
        QCOMPARE(
            model.errorMessage().value_or(QString()),
            QStringLiteral("Ares stopped right away (exit code 1).\n\ndyld: missing library\n\n") +
                kRolledBack);
        QVERIFY(QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares/old-marker"))));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        QCOMPARE(model.locateAres().value_or(QString()),
                 Paths::inSupport(QStringLiteral("Ares/ares.app")));
        // No directory with such a name may be left once the previous copy is back.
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
        // The path does not have to exist; it is there to be found unchanged.
        model.setOfferExternal(QStringLiteral("/x/ares.app"));
        // No program is known for this run. A good end and the failed one after it both have to
        // leave the notice and the offer alone.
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
