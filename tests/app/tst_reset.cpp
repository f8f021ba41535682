#include "TestHome.h"
#include "app/AppModel.h"
#include "install/Paths.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {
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

    void deletesExactlyTheFiveEntries() {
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
        QDir().mkpath(Paths::inSupport(QStringLiteral("Ares-failed-1234")));
        const QString own = home.path() + QStringLiteral("/Applications/ares.app");
        QDir().mkpath(own);
        Settings::setExternalAresPath(own);
        Settings::setFullscreen(true);

        AppModel model;
        QVERIFY(model.usingExternalAres());
        model.reset();

        QStringList left =
            QDir(Paths::support()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left,
                 (QStringList{QStringLiteral("Ares-failed-1234"), QFileInfo(work).fileName()}));
        QVERIFY(QFileInfo::exists(own));
        QVERIFY(!Settings::externalAresPath());
        QVERIFY(Settings::fullscreen());
        QVERIFY(!model.setupDone());
        QVERIFY(!model.usingExternalAres());
        QVERIFY(!model.aresVersion());
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("Everything was deleted. The next click downloads it again."));
    }

    void resetOnAnEmptyMachine() {
        TestHome home;
        AppModel model;
        model.didExit({1, 0.1, QStringLiteral("boom")}, false); // an error on screen
        QVERIFY(model.errorMessage());
        model.reset();
        QCOMPARE(model.notice().value_or(QString()),
                 QStringLiteral("Everything was deleted. The next click downloads it again."));
        QVERIFY(!model.errorMessage());
    }
};

QTEST_GUILESS_MAIN(TestReset)
#include "tst_reset.moc"
