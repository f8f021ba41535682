// The show-folder call over D-Bus, against a file manager on a private bus that answers only
// when the test says so: the call returns and the event loop runs meanwhile, and the fallback
// runs only when the call fails.
#include "FileViewerFreedesktop.h"
#include "support/EventLoopChecker.h"
#include "support/Patience.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

namespace {
// A session bus of its own that lets anyone own any name.
const char* const kBusConfig = "<busconfig>\n"
                               "  <type>session</type>\n"
                               "  <listen>unix:dir=@DIR@</listen>\n"
                               "  <policy context='default'>\n"
                               "    <allow send_destination='*' eavesdrop='true'/>\n"
                               "    <allow eavesdrop='true'/>\n"
                               "    <allow own='*'/>\n"
                               "  </policy>\n"
                               "</busconfig>\n";

// A file manager that holds every ShowItems call until the test answers it.
class StallingFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QDBusMessage> pending;
    QStringList shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& /*startupId*/,
                   const QDBusMessage& message) {
        message.setDelayedReply(true);
        pending << message;
        shown << uris;
    }
};
} // namespace

class TestFileViewer : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QProcess daemon;
    QString address;
    std::unique_ptr<StallingFileManager> manager;
    int connections = 0;

    QDBusConnection connect(const QString& role) {
        return QDBusConnection::connectToBus(address, role + QString::number(++connections));
    }

private slots:
    void initTestCase() {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed");
        QVERIFY(dir.isValid());
        QFile config(dir.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QByteArray(kBusConfig).replace("@DIR@", dir.path().toUtf8()));
        config.close();
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                      QStringLiteral("--config-file=") + config.fileName()});
        QVERIFY(daemon.waitForStarted());
        WAIT_VERIFY(daemon.canReadLine());
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
    }

    void cleanupTestCase() {
        daemon.kill();
        daemon.waitForFinished();
    }

    void init() { manager = std::make_unique<StallingFileManager>(); }
    void cleanup() { manager.reset(); }

    void serveFileManager(QDBusConnection bus) {
        QVERIFY(bus.isConnected());
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), manager.get(),
                                   QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    }

    void answer_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("file manager shows it") << false;
        QTest::newRow("file manager fails") << true;
    }
    void answer() {
        QFETCH(bool, fails);
        QDBusConnection service = connect(QStringLiteral("service"));
        serveFileManager(service);

        QStringList fellBack;
        const QString path = dir.filePath(QStringLiteral("Rivvet64 Player"));
        const QDBusConnection client = connect(QStringLiteral("client"));
        FileViewer::showSelectedOver(client, path, [&](const QString& p) { fellBack << p; });

        // The file manager lives on this thread: it sees the call only because the caller
        // returned and the event loop turns while the answer is outstanding.
        bool loopTurned = false;
        QTimer::singleShot(0, [&] { loopTurned = true; });
        WAIT_COMPARE(manager->pending.size(), 1);
        QVERIFY(loopTurned);
        QCOMPARE(manager->shown, QStringList{QUrl::fromLocalFile(path).toString()});
        QVERIFY(fellBack.isEmpty());

        const QDBusMessage call = manager->pending.takeFirst();
        service.send(fails ? call.createErrorReply(QDBusError::Failed, QStringLiteral("no window"))
                           : call.createReply());
        service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        // A second call, now to nobody, falls back; replies on one connection arrive in order,
        // so by then the first answer has been handled.
        FileViewer::showSelectedOver(client, QStringLiteral("/later"),
                                     [&](const QString& p) { fellBack << p; });
        const QStringList expected = fails ? QStringList{path, QStringLiteral("/later")}
                                           : QStringList{QStringLiteral("/later")};
        WAIT_COMPARE(fellBack, expected);
    }

    // A file manager that takes the call and never answers: the window is not left waiting.
    // An event posted before the call is handed over after the call returned and while no
    // answer (nor the fallback, which a blocking call's time-out would bring) has come.
    void aFileManagerThatNeverAnswersIsNotWaitedFor() {
        QDBusConnection service = connect(QStringLiteral("service"));
        serveFileManager(service);
        const QDBusConnection client = connect(QStringLiteral("client"));
        const QString path = dir.filePath(QStringLiteral("Rivvet64 Player"));
        QStringList fellBack;
        bool returned = false;
        const EventLoopChecker loop([&] { return returned && fellBack.isEmpty(); });
        FileViewer::showSelectedOver(client, path, [&](const QString& p) { fellBack << p; });
        returned = true;
        WAIT_VERIFY(loop.delivered());
        QVERIFY(loop.deliveredWhileOutstanding());
        WAIT_COMPARE(manager->pending.size(), 1);
        QVERIFY(fellBack.isEmpty());

        // Ends the call, so nothing answers into a finished test.
        service.send(manager->pending.takeFirst().createErrorReply(QDBusError::Failed,
                                                                   QStringLiteral("gone")));
        WAIT_COMPARE(fellBack, QStringList{path});
        service.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }

    void noFileManagerFallsBack() {
        QStringList fellBack;
        FileViewer::showSelectedOver(connect(QStringLiteral("client")), QStringLiteral("/x/y"),
                                     [&](const QString& p) { fellBack << p; });
        WAIT_COMPARE(fellBack, QStringList{QStringLiteral("/x/y")});
    }

    void noBusFallsBack() {
        QStringList fellBack;
        FileViewer::showSelectedOver(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=") + dir.filePath("none"),
                                          QStringLiteral("nowhere")),
            QStringLiteral("/x/y"), [&](const QString& p) { fellBack << p; });
        QCOMPARE(fellBack, QStringList{QStringLiteral("/x/y")});
    }
};

QTEST_GUILESS_MAIN(TestFileViewer)
#include "tst_fileviewer.moc"
