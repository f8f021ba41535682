// A process killed after any one step of an install, an update, a rollback or a discard, and
// the next command's view of what it left: a working emulator, named truthfully, and the last
// copy that ran still there. The steps run in a child process (this program started again with
// --child) that kills itself with SIGKILL right after step N, for N = 1, 2, ... until a run
// gets through every step.
#include "app/AppModel.h"
#include "game/GameDownloader.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/disk/DiskSteps.h"
#include "support/DiskState.h"
#include "support/FakeServer.h"
#include "support/KilledChild.h"
#include "support/Patience.h"
#include "support/PublishedRelease.h"
#include "support/ReleaseZip.h"
#include "support/RomFixture.h"
#include "support/RunTask.h"
#include "support/TestHome.h"
#include "support/TestTls.h"

#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;

// What a scenario starts from, laid out by initTestCase.
const QString kEmpty = QStringLiteral("empty");
const QString kV1 = QStringLiteral("v1 installed");
const QString kV1Untagged = QStringLiteral("v1 installed, copy without its own tag");
const QString kV1V2 = QStringLiteral("v2 installed over v1");

// The game file a player adds by hand, in the home folder of the test.
QString addedGame() {
    return QDir::homePath() + QStringLiteral("/added.z64");
}

// --- The child: runs one scenario, killing itself after step `killAfter` ---

int runChild(const QString& scenario, int killAfter, const QString& stepsFile) {
    killAfterStep(killAfter, stepsFile);
    if (scenario == "rollback") return AresInstaller::rollback() ? 0 : 3;
    if (scenario == "discard") {
        AresInstaller::discardOldCopy();
        return 0;
    }
    if (scenario == "add-game") {
        try {
            GameDownloader::install(addedGame(), true);
        } catch (...) {
            return 7;
        }
        return 0;
    }
    if (scenario == "reset") {
        AppModel model;
        model.reset();
        return model.notice() ? 0 : 6;
    }

    trustTestAuthority();
    FakeServer server;
    if (!server.start(FakeServer::Tls::Trusted)) return 5;
    const int version = scenario == "install" ? 1 : 2;
    const QString zip = QDir::homePath() + QStringLiteral("/child-ares-v%1.zip").arg(version);
    makeReleaseZip(zip, version);
    const AresRelease release = publishRelease(server, zip, version);
    bool downloading = false;
    const auto progress = [&downloading](qint64, qint64) {
        if (!std::exchange(downloading, true)) DiskSteps::passed(QStringLiteral("downloading"));
    };
    const auto outcome = runTask(AresInstaller::install(release, progress, makeCancelHandle()));
    return outcome.value ? 0 : 4;
}

// --- The parent ---

struct KilledWork {
    ChildEnd end;
    bool leftoverOutlived = false; // an unpacker it left behind ran on past the patience
};

KilledWork runChildProcess(const QString& scenario, int killAfter, const QString& stepsFile) {
    KilledWork work;
    work.end = runThisProgramAsChild(
        {scenario.toUtf8(), QByteArray::number(killAfter), QFile::encodeName(stepsFile)});
    // An unpacker the child left behind is adopted by this process: it must end with its parent.
    work.leftoverOutlived = !waitUntil(noOrphansLeft, "what the killed process left behind to end");
    return work;
}

void copyTree(const QString& from, const QString& to) {
    fs::copy(from.toStdString(), to.toStdString(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// Which release a copy folder holds completely: 1 or 2, 0 when there is no folder, -1 when it
// is anything else (half a copy, a mix).
int versionIn(const QString& folder, const std::map<int, QStringList>& trees) {
    if (!QFileInfo::exists(folder)) return 0;
    QStringList tree = treeOf(folder);
    tree.removeAll(Paths::keptTagName); // checked against the version file separately
    for (const auto& [version, expected] : trees) {
        if (tree == expected &&
            readFile(folder + QStringLiteral("/ares-v%1/README.txt").arg(version)) ==
                "ares v" + QByteArray::number(version))
            return version;
    }
    return -1;
}

using Outcome = QPair<int, int>; // versions in "Ares" and "Ares-old"

} // namespace

class TestKillSteps : public QObject {
    Q_OBJECT

    QTemporaryDir m_layouts;
    std::map<int, QStringList> m_trees;

    QString layout(const QString& name) const { return m_layouts.filePath(name); }

    // What the next command finds after recovery; empty when it is one of `allowed`.
    QString checkNextCommand(const QList<Outcome>& allowed) {
        AppModel model;
        model.recover();

        const QString ares = Paths::inSupport(Paths::aresName);
        const Outcome found = {versionIn(ares, m_trees),
                               versionIn(Paths::inSupport(Paths::aresOldName), m_trees)};
        const QString where = QStringLiteral(" (Ares holds %1, Ares-old %2; support folder: %3)")
                                  .arg(found.first)
                                  .arg(found.second)
                                  .arg(entryNames(Paths::support()).join(u' '));
        if (!allowed.contains(found)) return QStringLiteral("unexpected copies") + where;

        QStringList expectedNames;
        if (found.first) expectedNames << Paths::aresName;
        if (found.second) expectedNames << Paths::aresOldName;
        if (found.first) expectedNames << Paths::versionFileName;
        // Bytes kept for resuming a download are a cache that may outlive any step; a folder
        // that keeps none is not.
        QStringList names = entryNames(Paths::support());
        if (names.removeAll(Paths::partialDownloadsName) &&
            QDir(Paths::inSupport(Paths::partialDownloadsName)).isEmpty())
            return QStringLiteral("an empty folder of partial downloads remains") + where;
        // A game file is there whole or not at all.
        if (names.removeAll(Paths::gameFileName) &&
            readFile(Paths::inSupport(Paths::gameFileName)) != readFile(addedGame()))
            return QStringLiteral("the game file is not whole") + where;
        if (names != expectedNames) return QStringLiteral("leftovers remain") + where;

        const auto truth =
            found.first ? std::optional(releaseTag(found.first)) : std::optional<QString>();
        if (model.aresVersion() != truth || AresInstaller::installedVersion() != truth)
            return QStringLiteral("the version named is %1")
                       .arg(model.aresVersion().value_or("none")) +
                   where;
        const auto app = model.locateAres();
        const QString expectedApp = ares + QStringLiteral("/ares-v%1/ares.app").arg(found.first);
        if (found.first && app != expectedApp)
            return QStringLiteral("the emulator is not found") + where;
        if (found.first && !QFileInfo(expectedApp + "/Contents/MacOS/ares").isExecutable())
            return QStringLiteral("the emulator cannot run") + where;
        return {};
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        trustTestAuthority();
        QVERIFY(m_layouts.isValid());
        // Unpackers orphaned by a killed child are reparented here, so the test can see them end.
        QVERIFY(adoptOrphans());

        TestHome home;
        FakeServer server;
        QVERIFY(server.start(FakeServer::Tls::Trusted));
        QDir().mkpath(layout(kEmpty));
        for (int version : {1, 2}) {
            const QString zip = home.path() + QStringLiteral("/ares-v%1.zip").arg(version);
            makeReleaseZip(zip, version);
            const auto outcome = runTask(AresInstaller::install(
                publishRelease(server, zip, version), {}, makeCancelHandle()));
            QVERIFY(outcome.value);
            QStringList tree = treeOf(Paths::inSupport(Paths::aresName));
            tree.removeAll(Paths::keptTagName);
            m_trees[version] = tree;
            copyTree(Paths::support(), layout(version == 1 ? kV1 : kV1V2));
        }
        copyTree(layout(kV1), layout(kV1Untagged));
        QVERIFY(QFile::remove(layout(kV1Untagged) + "/Ares/" + Paths::keptTagName));
    }

    void killAfterEveryStep_data() {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QList<Outcome>>("allowed");
        QTest::addColumn<Outcome>("done");
        QTest::addColumn<QStringList>("keySteps");
        QTest::newRow("first install")
            << "install" << kEmpty << QList<Outcome>{{0, 0}, {1, 0}} << Outcome{1, 0}
            << QStringList{"downloading", "unpacker started", "Ares-new -> Ares"};
        QTest::newRow("update") << "update" << kV1 << QList<Outcome>{{1, 0}, {2, 1}}
                                << Outcome{2, 1}
                                << QStringList{"unpacker started", "Ares -> Ares-old",
                                               "Ares-new -> Ares"};
        QTest::newRow("update of a copy without its own tag")
            << "update" << kV1Untagged << QList<Outcome>{{1, 0}, {2, 1}} << Outcome{2, 1}
            << QStringList{"Ares -> Ares-old", "Ares-new -> Ares"};
        QTest::newRow("update while a previous copy is kept")
            << "update" << kV1V2 << QList<Outcome>{{2, 1}, {2, 0}, {2, 2}} << Outcome{2, 2}
            << QStringList{"Ares -> Ares-old", "Ares-new -> Ares"};
        QTest::newRow("rollback") << "rollback" << kV1V2 << QList<Outcome>{{2, 1}, {1, 0}}
                                  << Outcome{1, 0} << QStringList{"Ares-old -> Ares"};
        QTest::newRow("discarding the previous copy")
            << "discard" << kV1V2 << QList<Outcome>{{2, 1}, {2, 0}} << Outcome{2, 0}
            << QStringList();
        // Never the previous copy alone: the next command would make it the current one.
        QTest::newRow("add-game") << "add-game" << kV1 << QList<Outcome>{{1, 0}} << Outcome{1, 0}
                                  << QStringList{"game file in part", "game file written",
                                                 "game file in place"};
        QTest::newRow("reset") << "reset" << kV1V2 << QList<Outcome>{{2, 1}, {2, 0}, {0, 0}}
                               << Outcome{0, 0} << QStringList();
    }
    void killAfterEveryStep() {
        QFETCH(QString, scenario);
        QFETCH(QString, start);
        QFETCH(QList<Outcome>, allowed);
        QFETCH(Outcome, done);
        QFETCH(QStringList, keySteps);

        for (int killAfter = 1;; ++killAfter) {
            QVERIFY2(killAfter < 50, "the work never got through all its steps");
            TestHome home;
            copyTree(layout(start), Paths::support());
            if (scenario == "add-game") makeRom(addedGame(), kGoodRomSize);
            const QString stepsFile = home.path() + "/steps.txt";

            const KilledWork work = runChildProcess(scenario, killAfter, stepsFile);
            QVERIFY2(!work.leftoverOutlived, "an unpacker outlived the process that started it");
            const ChildEnd& end = work.end;
            const QStringList steps = stepsLogged(stepsFile);
            const QString lastStep = steps.isEmpty() ? QStringLiteral("nothing") : steps.last();
            if (!end.killed) {
                QCOMPARE(end.exitCode, 0);
                const QString problem = checkNextCommand({done});
                QVERIFY2(problem.isEmpty(), qPrintable(problem));
                if (scenario == "add-game")
                    QCOMPARE(readFile(Paths::inSupport(Paths::gameFileName)),
                             readFile(addedGame()));
                for (const QString& step : keySteps)
                    QVERIFY2(steps.contains(step),
                             qPrintable(step + " not among " + steps.join(", ")));
                break;
            }
            const QString problem = checkNextCommand(allowed);
            QVERIFY2(problem.isEmpty(), qPrintable("killed after " + lastStep + ": " + problem));
        }
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && isChildRun(argc, argv)) {
        useTestApplicationNames();
        return runChild(QString::fromUtf8(argv[2]), QByteArray(argv[3]).toInt(),
                        QFile::decodeName(argv[4]));
    }
    TestKillSteps test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_killsteps.moc"
