// Whether a display can be used, before Qt is asked: X by its local socket or TCP port,
// Wayland by its socket, and the platforms that need no display server at all.
#include "platform/DisplayCheck.h"
#include "platform/PlatformFlavor.h"

#include <QLocalServer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

// The fixture runs real listeners for the whole class: initTestCase opens them once, and the rows
// then point at them through environment variables. The members are closed with the object, so no
// cleanup function is needed.
class TestDisplayCheck : public QObject {
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    QLocalServer m_x11;     // X{n} in the test's socket folder
    QLocalServer m_wayland; // wayland-7 in the test's runtime folder
    QTcpServer m_tcp;       // an X server's TCP port on 127.0.0.1
    // A value of -1 means not found yet. The search loops stop on it, and the checks after them
    // fail if it is still there.
    int m_tcpDisplay = -1;
    int m_freeDisplay = -1; // a display number whose port nobody listens on

    QString sockets() const { return m_dir->filePath(QStringLiteral("x11")); }

private slots:
    // A skip in initTestCase skips the other tests of the class as well. It comes before m_dir is
    // filled, so no folder or listener is made in that case.
    void initTestCase() {
        if (Platform::macWords) QSKIP("macOS always has its display");
        m_dir.emplace();
        QVERIFY(QDir().mkpath(sockets()));
        // A name that is a full path makes QLocalServer create its socket exactly there, so the
        // file is X5 in the test's own folder and display 5 of the real system is not touched.
        QVERIFY(m_x11.listen(sockets() + QStringLiteral("/X5")));
        QVERIFY(m_wayland.listen(m_dir->filePath(QStringLiteral("wayland-7"))));
        // The first free port above 6000 that a display number can name.
        for (int display = 50; display < 100 && m_tcpDisplay < 0; ++display) {
            // Display n of an X server listens on TCP port 6000 + n, so display 50 means port
            // 6050. A port already in use makes listen() fail and the loop tries the next.
            if (m_tcp.listen(QHostAddress::LocalHost, quint16(6000 + display)))
                m_tcpDisplay = display;
        }
        QVERIFY(m_tcpDisplay >= 0);
        // The search starts after the display that is being served. Each probe is destroyed at the
        // end of its round, which closes the port again: it was free a moment ago and nobody
        // listens on it now.
        for (int display = m_tcpDisplay + 1; display < 200 && m_freeDisplay < 0; ++display) {
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, quint16(6000 + display)))
                m_freeDisplay = display;
        }
        QVERIFY(m_freeDisplay >= 0);
    }

    void answersForTheEnvironment_data() {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<bool>("usable");
        QTest::newRow("nothing set") << QStringList{} << false;
        QTest::newRow("X by its socket") << QStringList{"DISPLAY=:5"} << true;
        // "unix" as the host means the local socket, and ".0" is the screen, so this leads to the
        // same X5 as ":5".
        QTest::newRow("X with a screen number") << QStringList{"DISPLAY=unix:5.0"} << true;
        QTest::newRow("X that is not running") << QStringList{"DISPLAY=:6"} << false;
        QTest::newRow("not a display") << QStringList{"DISPLAY=nonsense"} << false;
        QTest::newRow("no number") << QStringList{"DISPLAY=:"} << false;
        // Socket X5 exists, so reading the digits and ignoring the rest would wrongly succeed.
        QTest::newRow("not a number") << QStringList{"DISPLAY=:5x"} << false;
        QTest::newRow("no screen number after the dot") << QStringList{"DISPLAY=:5."} << false;
        QTest::newRow("X over TCP") << QStringList{"DISPLAY=127.0.0.1:{tcp}"} << true;
        QTest::newRow("X over TCP, nobody there")
            << QStringList{"DISPLAY=127.0.0.1:{free}"} << false;
        QTest::newRow("Wayland by name")
            << QStringList{"WAYLAND_DISPLAY=wayland-7", "XDG_RUNTIME_DIR={dir}"} << true;
        // A full path needs no XDG_RUNTIME_DIR, which this row leaves unset.
        QTest::newRow("Wayland by path") << QStringList{"WAYLAND_DISPLAY={dir}/wayland-7"} << true;
        // The socket is there, but a bare name cannot be located without the runtime folder.
        QTest::newRow("Wayland without its runtime folder")
            << QStringList{"WAYLAND_DISPLAY=wayland-7"} << false;
        QTest::newRow("Wayland not running")
            << QStringList{"WAYLAND_DISPLAY=wayland-8", "XDG_RUNTIME_DIR={dir}"} << false;
        QTest::newRow("offscreen needs no server")
            << QStringList{"QT_QPA_PLATFORM=offscreen"} << true;
        // The options after the colon are not part of the platform's name.
        QTest::newRow("vnc with options")
            << QStringList{"QT_QPA_PLATFORM=vnc:size=800x600"} << true;
        // The Wayland socket works, but the variable names xcb alone, so it must not count.
        QTest::newRow("xcb named, X missing")
            << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY={dir}/wayland-7"} << false;
        QTest::newRow("xcb named, X there")
            << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:5"} << true;
        QTest::newRow("wayland named, only X")
            << QStringList{"QT_QPA_PLATFORM=wayland", "DISPLAY=:5"} << false;
        // The entries are alternatives: no Wayland socket is set, yet xcb finds display 5, and one
        // usable entry is enough.
        QTest::newRow("a list falls back")
            << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:5"} << true;
        QTest::newRow("a list ending in offscreen")
            << QStringList{"QT_QPA_PLATFORM=xcb;offscreen"} << true;
    }
    void answersForTheEnvironment() {
        QFETCH(QStringList, variables);
        QFETCH(bool, usable);
        // This starts empty rather than as a copy of the process's own variables, so the desktop
        // that runs the test cannot change a row.
        QProcessEnvironment environment;
        // The loop variable is a copy because the placeholders are replaced in it. They exist
        // because the folder and the two display numbers are known only after initTestCase, not
        // when a row is written.
        for (QString variable : variables) {
            variable.replace(QStringLiteral("{dir}"), m_dir->path());
            variable.replace(QStringLiteral("{tcp}"), QString::number(m_tcpDisplay));
            variable.replace(QStringLiteral("{free}"), QString::number(m_freeDisplay));
            // The split is at the first "=" only: "QT_QPA_PLATFORM=vnc:size=800x600" gives the
            // value "vnc:size=800x600" with its own sign intact.
            environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        }
        QCOMPARE(DisplayCheck::windowCanOpen(environment, sockets()), usable);
    }
};

QTEST_GUILESS_MAIN(TestDisplayCheck)
#include "tst_displaycheck.moc"
