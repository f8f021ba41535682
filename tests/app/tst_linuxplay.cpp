// The main button on Linux: the community AppImage is installed and started, an update keeps
// the previous copy, and a new copy that fails at once is rolled back.
#include "DiskState.h"
#include "FakeAres.h"
#include "FakeServices.h"
#include "ModelWait.h"
#include "PathWithoutAres.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "app/Texts.h"
#include "install/Paths.h"
#include "platform/PlatformFlavor.h"
#include "support/Patience.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

using Stage = AppModel::Stage;

namespace {

QString installedAppImage() {
    return Paths::inSupport(QStringLiteral("Ares/ares.AppImage"));
}

bool waitForUpdateCheck(AppModel& model) {
    QSignalSpy spy(&model, &AppModel::updateCheckFinished);
    model.checkForUpdate();
    return spy.count() > 0 || spy.wait(20000);
}

} // namespace

class TestLinuxPlay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        useTestApplicationNames();
        Platform::setFlavor(PlatformFlavor::Linux);
    }

    void firstPressReplacesAMacCopyWithTheAppImage() {
        TestHome home;
        PathWithoutAres noAres;
        FakeServices world(home.path() + QStringLiteral("/world"));
        world.apply();
        // What an earlier version downloaded on Linux: the macOS build, which cannot run here.
        const FakeAres macBuild = makeFakeAres(Paths::inSupport(QStringLiteral("Ares/ares-v140")));
        QVERIFY(writeFile(macBuild.program, QByteArray("\xcf\xfa\xed\xfe\x0c\x00\x00\x01", 8)));
        AppModel model;
        QVERIFY(!model.locateAres());

        model.start();
        QCOMPARE(model.stage(), Stage::GettingAres);
        QVERIFY(waitForStage(model, Stage::Playing));
        const QString rom = Paths::inSupport(Paths::gameFileName);
        WAIT_COMPARE(world.recordedArguments(),
                     (QStringList{QStringLiteral("--system"), QStringLiteral("Nintendo 64"), rom}));
        QCOMPARE(model.locateAres(), std::optional<QString>(installedAppImage()));
        QCOMPARE(readFile(installedAppImage()), readFile(world.appImageFile()));
        QVERIFY(QFileInfo(installedAppImage()).isExecutable());
        QCOMPARE(model.aresVersion(), std::optional<QString>(world.tag()));
        // The unusable copy was not kept as a previous copy to roll back to.
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        QVERIFY(!QFileInfo::exists(Paths::inSupport(QStringLiteral("Ares/ares-v140"))));
        QVERIFY(waitForStage(model, Stage::Idle));
        QVERIFY2(!model.errorMessage(), qPrintable(model.errorMessage().value_or(QString())));
    }

    void updateKeepsTheOldCopyAndAQuickFailureRollsBack() {
        TestHome home;
        PathWithoutAres noAres;
        FakeServices world(home.path() + QStringLiteral("/world"));
        world.apply();
        AppModel model;
        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        QVERIFY(waitForStage(model, Stage::Idle));
        const QByteArray first = readFile(installedAppImage());

        world.buildRelease(147, 0.1, 1);
        QVERIFY(waitForUpdateCheck(model));
        QVERIFY(model.updateOffer());
        QCOMPARE(model.updateOffer()->tag, QStringLiteral("v147"));
        model.installUpdate(*model.updateOffer());
        QVERIFY(QTest::qWaitFor([&] { return model.notice().has_value(); }, kUntilDone));
        QCOMPARE(*model.notice(), Texts::updateInstalled(QStringLiteral("v147"), true));
        QCOMPARE(readFile(Paths::inSupport(QStringLiteral("Ares-old/ares.AppImage"))), first);
        QCOMPARE(readFile(installedAppImage()), readFile(world.appImageFile()));

        model.start();
        QVERIFY(waitForStage(model, Stage::Playing));
        QVERIFY(waitForStage(model, Stage::Idle));
        QCOMPARE(model.errorMessage().value_or(QString()),
                 QStringLiteral("Ares stopped right away (exit code 1).\n\n") + Texts::rolledBack);
        QCOMPARE(readFile(installedAppImage()), first);
        QVERIFY(QFileInfo(installedAppImage()).isExecutable());
        QVERIFY(!QFileInfo::exists(Paths::inSupport(Paths::aresOldName)));
        QCOMPARE(model.aresVersion(), std::optional<QString>(QStringLiteral("v146")));
    }

    void anAresOnPathIsOfferedFirst() {
        TestHome home;
        PathWithoutAres noAres;
        FakeServices world(home.path() + QStringLiteral("/world"));
        world.apply();
        const QString bin = home.path() + QStringLiteral("/bin");
        QVERIFY(writeFile(bin + QStringLiteral("/ares"), "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/ares"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString appImage = home.path() + QStringLiteral("/Applications/ares.AppImage");
        QVERIFY(writeFile(appImage, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(appImage, QFile::ReadOwner | QFile::ExeOwner));
        // The macOS places are not looked at.
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/Applications/ares.app")));

        AppModel model;
        model.start();
        QCOMPARE(model.offerExternal(), std::optional<QString>(appImage));
        model.setOfferExternal(std::nullopt);
        qputenv("PATH", bin.toLocal8Bit() + ':' + qgetenv("PATH"));
        model.start();
        QCOMPARE(model.offerExternal(), std::optional<QString>(bin + QStringLiteral("/ares")));
        QCOMPARE(world.githubRequests(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLinuxPlay)
#include "tst_linuxplay.moc"
