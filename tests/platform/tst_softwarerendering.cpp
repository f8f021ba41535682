/*
 * Checks when SoftwareRendering::preferred asks for drawing without a GPU. The function gets an
 * environment and a device folder, so a test can build a folder that looks like /dev on any
 * machine and pass that in. One table varies the entries and a single variable; a separate test
 * uses a real device node, since the table's entries are ordinary files.
 */
#include "platform/PlatformFlavor.h"
#include "platform/SoftwareRendering.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSoftwareRendering : public QObject {
    Q_OBJECT

private slots:
    // A device that ends in a slash becomes a folder, the others become empty files. The variable
    // is written as NAME=value, or left empty for none.
    void followsTheDevicesAndTheEnvironment_data() {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<bool>("preferred");
        // An existing but empty dri folder and an unrelated entry do not count as a GPU.
        QTest::addRow("no device") << QStringList{"null", "dri/"} << QString() << true;
        QTest::addRow("nothing at all") << QStringList{} << QString() << true;
        // A card entry alone only shows that a screen can be driven; it is the renderD entry in
        // the next rows that makes the difference.
        QTest::addRow("a display without 3D") << QStringList{"dri/card0"} << QString() << true;
        QTest::addRow("a GPU") << QStringList{"dri/card0", "dri/renderD128"} << QString() << false;
        QTest::addRow("a render node") << QStringList{"dri/renderD128"} << QString() << false;
        // This driver is recognised by its own entries, without a dri folder.
        QTest::addRow("proprietary NVIDIA")
            << QStringList{"nvidiactl", "nvidia0"} << QString() << false;
        // There is no device at all, so only the variable can give false: a backend that was named
        // is not overruled.
        QTest::addRow("backend named by the player")
            << QStringList{} << QStringLiteral("QT_QUICK_BACKEND=opengl") << false;
        QTest::addRow("graphics API named by the player")
            << QStringList{} << QStringLiteral("QSG_RHI_BACKEND=vulkan") << false;
        QTest::addRow("empty setting counts as none")
            << QStringList{} << QStringLiteral("QT_QUICK_BACKEND=") << true;
    }
    void followsTheDevicesAndTheEnvironment() {
        QFETCH(QStringList, devices);
        QFETCH(QString, variable);
        QFETCH(bool, preferred);
        // A new folder for each row, removed at its end, so no entry carries over to the next.
        QTemporaryDir dev;
        for (const QString& entry : devices) {
            const QString path = dev.filePath(entry);
            if (entry.endsWith(u'/')) {
                QVERIFY(QDir().mkpath(path));
                continue;
            }
            // "dri/card0" needs its dri folder first, since opening a file for writing does not
            // create folders.
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile node(path);
            QVERIFY(node.open(QIODevice::WriteOnly));
        }
        QProcessEnvironment environment;
        if (!variable.isEmpty())
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        // macOS draws with Metal whatever the devices.
        QCOMPARE(SoftwareRendering::preferred(environment, dev.path()),
                 preferred && !Platform::macWords);
    }

    // A QDir listing leaves out device files unless it is asked for system entries too. The table
    // above would not notice that, because its nodes are plain files.
    void realDeviceNodesCount() {
        // /dev/null is a device node like the graphics ones: the lookup sees device files.
        QTemporaryDir dev;
        QVERIFY(QDir().mkpath(dev.filePath(QStringLiteral("dri"))));
        if (!QFile::link(QStringLiteral("/dev/null"),
                         dev.filePath(QStringLiteral("dri/renderD128"))))
            QSKIP("cannot make a link here");
        // With an empty environment, the linked node is the one thing here that speaks for a GPU.
        QVERIFY(!SoftwareRendering::preferred(QProcessEnvironment(), dev.path()));
    }
};

QTEST_GUILESS_MAIN(TestSoftwareRendering)
#include "tst_softwarerendering.moc"
