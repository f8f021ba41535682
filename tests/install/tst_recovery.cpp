// What Recovery makes of the support folder layouts a killed process can leave.
#include "app/AppModel.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/disk/Recovery.h"
#include "support/DiskState.h"
#include "support/TestHome.h"

#include <QtTest>
#include <memory>

namespace {

// A layout entry: "Ares:v2" is a copy folder carrying tag v2 ("Ares:" one with no tag of its
// own), "ares-version.txt=v1" a file with that content, "download-ares-1/" an empty folder.
bool lay(const QString& entry) {
    // Entries are told apart by their punctuation, and '=' is tested first. Content after the
    // first '=' is therefore taken whole, even if it holds '/' or ':'.
    const QString support = Paths::support();
    if (entry.contains(u'=')) {
        const QString name = entry.section(u'=', 0, 0);
        return writeFile(support + u'/' + name, entry.section(u'=', 1).toUtf8());
    }
    if (entry.endsWith(u'/')) return QDir().mkpath(support + u'/' + entry);
    const QString folder = support + u'/' + entry.section(u':', 0, 0);
    const QString tag = entry.section(u':', 1);
    // The program file is what brings ares.app into being, and layout() knows a copy by that
    // folder. The tag lies beside ares.app, not inside it.
    bool ok = writeFile(folder + "/ares.app/Contents/MacOS/ares", "#!/bin/sh\n");
    if (!tag.isEmpty()) ok &= writeFile(folder + u'/' + Paths::keptTagName, tag.toUtf8());
    return ok;
}

// The same notation for what is there: copy folders with their tag, files with content.
QStringList layout() {
    // Names come in the order entryNames() gives them, so expected lists must be written in that
    // order.
    QStringList found;
    for (const QString& name : entryNames(Paths::support())) {
        // A folder without ares.app is reported by name alone: "Partial
        // downloads/emulator.part=12" laid down comes back as "Partial downloads/".
        const QString path = Paths::inSupport(name);
        if (QFileInfo(path).isFile())
            found << name + u'=' + QString::fromUtf8(readFile(path));
        else if (QFileInfo::exists(path + "/ares.app"))
            found << name + u':' + QString::fromUtf8(readFile(path + u'/' + Paths::keptTagName));
        else
            found << name + u'/';
    }
    return found;
}

} // namespace

// QtTest calls init() and cleanup() around each data row as well as each plain test, so no layout
// carries over to the next one.
class TestRecovery : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> m_home;

private slots:
    void initTestCase() { useTestApplicationNames(); }
    void init() { m_home = std::make_unique<TestHome>(); }
    void cleanup() { m_home.reset(); }

    void putsThingsRight_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("nothing to do")
            << QStringList{"Ares:v2", "Ares-old:v1", "ares-version.txt=v2"}
            << QStringList{"Ares:v2", "Ares-old:v1", "ares-version.txt=v2"};
        // With no "Ares" present the old copy goes back under that name, and the staged v2 is
        // dropped rather than finished.
        QTest::newRow("killed between the moves of a swap")
            << QStringList{"Ares-new:v2", "Ares-old:v1", "ares-version.txt=v1"}
            << QStringList{"Ares:v1", "ares-version.txt=v1"};
        // The version file says v2 but the copy put back carries v1, so the file has to follow the
        // copy's own tag.
        QTest::newRow("killed between the moves of a rollback")
            << QStringList{"Ares-failed-1:v2", "Ares-old:v1", "ares-version.txt=v2"}
            << QStringList{"Ares:v1", "ares-version.txt=v1"};
        QTest::newRow("killed before the version file was written")
            << QStringList{"Ares:v2", "Ares-old:v1", "ares-version.txt=v1",
                           "ares-version.txt.AB12=v2"}
            << QStringList{"Ares:v2", "Ares-old:v1", "ares-version.txt=v2"};
        // The tag inside the copy is enough to write a missing version file.
        QTest::newRow("first install killed before the version file")
            << QStringList{"Ares:v1"} << QStringList{"Ares:v1", "ares-version.txt=v1"};
        QTest::newRow("work folders and parked copies")
            << QStringList{"Ares:v1",          "ares-version.txt=v1",      "download-ares-1/",
                           "download-game-2/", "Ares-deleting-3:v0",       "Ares-failed-4:v3",
                           "Ares-new/",        "Rivvet64.z64-adding-5=rom"}
            << QStringList{"Ares:v1", "ares-version.txt=v1"};
        // Without a tag in the copy, the version file is the sole record of its version and stays
        // untouched.
        QTest::newRow("copy from before copies kept their tag")
            << QStringList{"Ares:", "ares-version.txt=v1"}
            << QStringList{"Ares:", "ares-version.txt=v1"};
        // Here the untagged copy has been moved back, so v2 can't be claimed for it and the
        // version file goes.
        QTest::newRow("put back a copy with no tag of its own")
            << QStringList{"Ares-old:", "ares-version.txt=v2"} << QStringList{"Ares:"};
        QTest::newRow("no copy at all") << QStringList{"ares-version.txt=v1"} << QStringList{};
        // "download-x/" stays although it begins like the work folders "download-ares-1/" and
        // "download-game-2/" in the row above: the prefix "download-" alone does not mark a folder
        // for removal.
        QTest::newRow("what is not ours stays, and kept bytes")
            << QStringList{"notes.txt=mine", "Partial downloads/emulator.part=12", "download-x/"}
            << QStringList{"Partial downloads/", "download-x/", "notes.txt=mine"};
        // Compare the row before: the same folder stays when it holds a partial file and goes when
        // empty.
        QTest::newRow("an empty folder of partial downloads")
            << QStringList{"Ares:v1", "ares-version.txt=v1", "Partial downloads/"}
            << QStringList{"Ares:v1", "ares-version.txt=v1"};
    }
    void putsThingsRight() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QVERIFY(QDir().mkpath(Paths::support()));
        for (const QString& entry : before)
            QVERIFY2(lay(entry), qPrintable(entry));

        Recovery::run();
        // The whole list is compared, so a leftover entry fails the row just as a missing one
        // does.
        QCOMPARE(layout(), after);
        // Running it again changes nothing.
        Recovery::run();
        QCOMPARE(layout(), after);
    }

    void temporaryTagFilesInsideCopiesGo() {
        QVERIFY(lay("Ares:v1") && lay("ares-version.txt=v1"));
        QVERIFY(writeFile(Paths::inSupport("Ares/.ares-version.txt.CD34"), "v"));
        Recovery::run();
        // layout() would not show a stray file inside a copy, so this test lists the folder
        // itself. The tag file must survive the clearing.
        QCOMPARE(entryNames(Paths::inSupport("Ares")),
                 QStringList({".ares-version.txt", "ares.app"}));
    }

    void noSupportFolderIsNotMade() {
        Recovery::run();
        QVERIFY(!QFileInfo::exists(Paths::support()));
    }

    // The command after a kill shows the copy that is there, by its own tag.
    void theNextCommandSeesTheTruth() {
        // The version file agrees with the staged copy, not with the one that will be put back, so
        // the v1 expected below can't have come from it.
        QVERIFY(lay("Ares-new:v2") && lay("Ares-old:v1") && lay("ares-version.txt=v2"));
        AppModel model;
        // Nothing is named "Ares" yet, so there is no copy to find until recover() has moved one
        // into place.
        QVERIFY(!model.locateAres());
        model.recover();
        QCOMPARE(model.locateAres(), std::optional(Paths::inSupport("Ares/ares.app")));
        QCOMPARE(model.aresVersion(), std::optional<QString>("v1"));
    }
};

QTEST_GUILESS_MAIN(TestRecovery)
#include "tst_recovery.moc"
