// Putting the previous emulator copy back after a failed first run, and dropping it after a
// good one.
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "support/DiskState.h"
#include "support/TestHome.h"

#include <QProcess>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

namespace {
// Each emulator folder holds "copy.txt" naming which copy it is.
const QString kNew = QStringLiteral("new");
const QString kPrevious = QStringLiteral("previous");
} // namespace

class TestRollback : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

    QString support(const QString& name = {}) const {
        return name.isEmpty() ? m_home->support() : Paths::inSupport(name);
    }
    // Lays out the support folder: any of "Ares", "Ares-old", "ares-version.txt".
    bool lay(const QStringList& names) {
        QDir().mkpath(support());
        bool ok = true;
        for (const QString& name : names) {
            if (name == Paths::versionFileName)
                ok &= writeFile(support(name), "v2");
            else
                ok &= writeFile(support(name) + "/copy.txt",
                                (name == Paths::aresName ? kNew : kPrevious).toUtf8());
        }
        return ok;
    }
    QString aresHolds() const { return QString::fromUtf8(readFile(support("Ares/copy.txt"))); }

private slots:
    void initTestCase() { useTestApplicationNames(); }
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void rollback_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("aresHolds");
        QTest::newRow("after an update") << QStringList({"Ares", "Ares-old", "ares-version.txt"})
                                         << true << QStringList({"Ares"}) << kPrevious;
        QTest::newRow("no previous copy") << QStringList({"Ares", "ares-version.txt"}) << false
                                          << QStringList({"Ares", "ares-version.txt"}) << kNew;
        QTest::newRow("previous copy but no current one")
            << QStringList({"Ares-old"}) << false << QStringList({"Ares-old"}) << QString();
        QTest::newRow("empty support folder")
            << QStringList() << false << QStringList() << QString();
    }
    void rollback() {
        QFETCH(QStringList, before);
        QFETCH(bool, answer);
        QFETCH(QStringList, after);
        QFETCH(QString, aresHolds);
        QVERIFY(lay(before));
        const QStringList oldTree = treeOf(support("Ares-old"));

        QCOMPARE(AresInstaller::rollback(), answer);
        QCOMPARE(entryNames(support()), after);
        QCOMPARE(this->aresHolds(), aresHolds);
        if (answer) QCOMPARE(treeOf(support("Ares")), oldTree);
        // A rollback puts back the tag kept with the previous copy; these copies came with none,
        // so the failed copy's tag goes rather than being claimed for the previous one.
        if (before.contains(Paths::versionFileName)) {
            QCOMPARE(QFileInfo::exists(support(Paths::versionFileName)), !answer);
            if (!answer) QCOMPARE(readFile(support(Paths::versionFileName)), QByteArray("v2"));
        }
    }

    void secondRollbackFindsNothing() {
        QVERIFY(lay({"Ares", "Ares-old"}));
        QVERIFY(AresInstaller::rollback());
        QVERIFY(!AresInstaller::rollback());
        QCOMPARE(entryNames(support()), QStringList({"Ares"}));
        QCOMPARE(aresHolds(), kPrevious);
    }

    // A mount point cannot be renamed (EBUSY): the previous copy cannot take the name "Ares".
    void previousCopyThatCannotMoveIsKept() {
        QVERIFY(lay({"Ares"}));
        QVERIFY(QDir().mkpath(support("Ares-old")));
        const QStringList mount = {"-t", "tmpfs", "-o", "size=1m", "tmpfs", support("Ares-old")};
        if (QProcess::execute(QStringLiteral("mount"), mount) != 0)
            QSKIP("Needs a tmpfs mount point inside the support folder; mounting is not allowed "
                  "here.");
        const auto unmount = qScopeGuard(
            [this] { QProcess::execute(QStringLiteral("umount"), {support("Ares-old")}); });
        QVERIFY(writeFile(support("Ares-old/copy.txt"), kPrevious.toUtf8()));

        QVERIFY(!AresInstaller::rollback());
        // Both copies are still on disk: the failed one parked, the previous one in place.
        const QStringList entries = entryNames(support());
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries.at(0).startsWith(Paths::aresFailedPrefix));
        QCOMPARE(entries.at(1), QStringLiteral("Ares-old"));
        QCOMPARE(readFile(support(entries.at(0)) + "/copy.txt"), kNew.toUtf8());
        QCOMPARE(readFile(support("Ares-old/copy.txt")), kPrevious.toUtf8());
    }

    void discardOldCopy_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("after an update") << QStringList({"Ares", "Ares-old", "ares-version.txt"})
                                         << QStringList({"Ares", "ares-version.txt"});
        QTest::newRow("no previous copy") << QStringList({"Ares"}) << QStringList({"Ares"});
        QTest::newRow("no support folder") << QStringList() << QStringList();
    }
    void discardOldCopy() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        if (!before.isEmpty()) QVERIFY(lay(before));

        AresInstaller::discardOldCopy();
        QCOMPARE(entryNames(support()), after);
        if (before.contains(Paths::aresName)) QCOMPARE(aresHolds(), kNew);
        // Nothing is left to put back.
        QVERIFY(!AresInstaller::rollback());
        QCOMPARE(entryNames(support()), after);
    }
};

QTEST_GUILESS_MAIN(TestRollback)
#include "tst_rollback.moc"
