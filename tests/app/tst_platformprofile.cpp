// The platform in use decides everything that differs at once: the release source, the copy
// layout and whether the emulator may be a plain program agree, also when a test runs the
// other platform's behaviour on this machine.
#include "FakeAres.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "errors/AppError.h"
#include "install/Paths.h"
#include "install/PlatformProfile.h"
#include "platform/PlatformFlavor.h"
#include "support/Patience.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

Q_DECLARE_METATYPE(PlatformFlavor)

class TestPlatformProfile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useTestApplicationNames(); }

    void everyDifferenceFollowsTheFlavor_data() {
        QTest::addColumn<PlatformFlavor>("flavor");
        QTest::addColumn<QString>("downloadName");
        QTest::addColumn<bool>("startsPlainPrograms");
        QTest::newRow("macOS") << PlatformFlavor::Mac << Paths::archiveFileName << false;
        QTest::newRow("Linux") << PlatformFlavor::Linux << Paths::appImageName << true;
    }
    void everyDifferenceFollowsTheFlavor() {
        QFETCH(PlatformFlavor, flavor);
        QFETCH(QString, downloadName);
        QFETCH(bool, startsPlainPrograms);
        const PlatformFlavor before = Platform::flavor();
        const auto restore = qScopeGuard([before] { Platform::setFlavor(before); });
        Platform::setFlavor(flavor);
        TestHome home;
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const FakeAres fake = makeFakeAres(dir.path());

        QCOMPARE(ReleaseSource::current().flavor, flavor);
        QCOMPARE(PlatformProfile::current().copy.downloadName, downloadName);

        // The program itself, given without its bundle.
        AppModel model;
        QCOMPARE(model.adoptAres(fake.program), startsPlainPrograms);
        auto ended = std::make_shared<bool>(false);
        const QString rom = dir.filePath(QStringLiteral("game.z64"));
        if (startsPlainPrograms) {
            model.launcher().launch(fake.program, rom, false,
                                    [ended](const LaunchResult&) { *ended = true; });
            WAIT_VERIFY(*ended);
            QVERIFY(fake.ran());
        } else {
            QVERIFY_THROWS_EXCEPTION(
                AppError, model.launcher().launch(fake.program, rom, false,
                                                  [ended](const LaunchResult&) { *ended = true; }));
            QVERIFY(!fake.ran());
            // The bundle around it still starts.
            model.launcher().launch(fake.bundle, rom, false,
                                    [ended](const LaunchResult&) { *ended = true; });
            WAIT_VERIFY(*ended);
            QVERIFY(fake.ran());
        }
    }
};

QTEST_GUILESS_MAIN(TestPlatformProfile)
#include "tst_platformprofile.moc"
