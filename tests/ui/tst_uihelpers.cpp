// The window's C++ helpers: link labels, the question texts, the licence, the open panel's filter.
#include "DesktopActions.h"
#include "OpenPanelOptions.h"
#include "Patience.h"
#include "TestHome.h"
#include "UiTexts.h"
#include "WindowIcon.h"
#include "app/AppModel.h"
#include "app/Texts.h"
#include "install/Paths.h"
#include "platform/ServiceAddresses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QtTest>

namespace {
// Records what would have been opened instead of opening it.
class RecordingDesktop : public DesktopActions {
public:
    // Mutable because the overrides that fill these lists are const.
    mutable QList<QUrl> opened;
    mutable QStringList shown;
    bool noFileViewer = false;

protected:
    void openUrl(const QUrl& url) const override { opened << url; }
    void showInFileViewer(const QString& path, std::function<void()> failed) const override {
        // The suffix is decided at the moment of the call, so a folder created only afterwards
        // would be recorded without it.
        shown << path + (QFileInfo(path).isDir() ? QStringLiteral(" (exists)") : QString());
        // Called before this function returns, so a signal raised from the callback can be counted
        // right after the call that caused it.
        if (noFileViewer) failed();
    }
};
} // namespace

// Qt Test runs these slots in one process, in the order declared, so anything a test changes
// process-wide stays changed for the tests after it.
class TestUiHelpers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestApplicationNames(); }

    void showSupportFolderCreatesItFirst() {
        TestHome home;
        // Without this the "(exists)" below would prove nothing, as the folder might have been
        // there from the start.
        QVERIFY(!QFileInfo::exists(Paths::support()));
        RecordingDesktop desktop;
        desktop.showSupportFolder();
        QCOMPARE(desktop.shown, QStringList{Paths::support() + QStringLiteral(" (exists)")});
    }

    void showSupportFolderEvenWhenItCannotBeMade() {
        TestHome home;
        // A file in the way: the support folder cannot be created.
        QVERIFY(QDir().mkpath(QFileInfo(Paths::support()).absolutePath()));
        QFile blocker(Paths::support());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RecordingDesktop desktop;
        desktop.showSupportFolder();
        // No suffix here: a plain file sits at the path, so isDir() is false, yet the path is
        // still handed to the file viewer.
        QCOMPARE(desktop.shown, QStringList{Paths::support()});
    }

    // Where nothing can show the folder, the window hears of it, and the controller's notice
    // names the folder, so the player can go there.
    void aFolderNobodyCanShowIsNamed() {
        TestHome home;
        RecordingDesktop desktop;
        QSignalSpy notShown(&desktop, &DesktopActions::supportFolderNotShown);
        desktop.showSupportFolder();
        // With a working viewer the signal must stay silent; only the second call, whose viewer
        // fails, may raise the count to 1.
        QCOMPARE(notShown.size(), 0);
        desktop.noFileViewer = true;
        desktop.showSupportFolder();
        QCOMPARE(notShown.size(), 1);
        AppModel model;
        // Called by hand, as nothing connects the desktop to this model: the signal and the notice
        // are tested as two separate halves.
        model.supportFolderNotShown();
        QCOMPARE(model.notice(), Texts::supportFolderNotShown(Paths::support()));
        QVERIFY(model.notice()->endsWith(Paths::support() + u'.'));
    }

    void linksOpenTheCurrentAddresses() {
        // The current addresses are shared by the whole process, so they are kept here to be put
        // back.
        const ServiceAddresses saved = ServiceAddresses::current();
        ServiceAddresses addresses = saved;
        addresses.gamePage = QUrl(QStringLiteral("http://127.0.0.1:8123/rivvet64"));
        addresses.aresSite = QUrl(QStringLiteral("not a web address"));
        ServiceAddresses::setCurrent(addresses);
        RecordingDesktop desktop;
        // Put back before the first comparison, because a failing QCOMPARE leaves the function at
        // once and would skip a later restore. The checks below still expect the test addresses,
        // so the desktop must hold on to those that were current when it was constructed.
        ServiceAddresses::setCurrent(saved);

        desktop.openGamePage();
        desktop.openAresSite();
        // One entry after two calls: the ares address has neither scheme nor host, so it must
        // never reach openUrl.
        QCOMPARE(desktop.opened, QList<QUrl>{addresses.gamePage});
        QCOMPARE(desktop.gamePageLabel(), QStringLiteral("127.0.0.1/rivvet64"));
        QCOMPARE(desktop.aresSiteLabel(), QString());
    }

    // Supplies the rows for linkLabels, which runs once for each. The column names and types must
    // match its QFETCH lines.
    void linkLabels_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("site");
        QTest::newRow("game page") << "https://larkfield.gamestall.io/rivvet64"
                                   << "larkfield.gamestall.io/rivvet64"
                                   << "larkfield.gamestall.io";
        QTest::newRow("site") << "https://ares-emu.net"
                              << "ares-emu.net"
                              << "ares-emu.net";
        QTest::newRow("port and query dropped") << "http://127.0.0.1:8080/game?x=1"
                                                << "127.0.0.1/game"
                                                << "127.0.0.1";
        // A web scheme alone is not enough: the three slashes leave the host empty, so there is
        // nothing to name and both labels are empty.
        QTest::newRow("no host") << "https:///rivvet64"
                                 << ""
                                 << "";
        QTest::newRow("not a web address") << "file:///etc/passwd"
                                           << ""
                                           << "";
        QTest::newRow("not a URL") << "::not a url::"
                                   << ""
                                   << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void linkLabels() {
        QFETCH(QString, address);
        QFETCH(QString, page);
        QFETCH(QString, site);
        const QUrl url(address);
        QCOMPARE(DesktopActions::pageLabel(url), page);
        QCOMPARE(DesktopActions::siteLabel(url), site);
        // Ties the two answers together: an address is linkable exactly when it has a page label.
        QCOMPARE(DesktopActions::isLinkable(url), !page.isEmpty());
    }

    void questionTexts() {
        UiTexts texts;
        QCOMPARE(texts.externalOfferMessage(QStringLiteral("/Applications/My Apps/ares.app")),
                 QStringLiteral("Found /Applications/My Apps/ares.app. Use it instead of "
                                "downloading about 80 MB?"));
        // The same path given as a file URL must read the same, with its space shown as a space
        // and not as %20.
        QCOMPARE(texts.externalOfferMessage(
                     QUrl::fromLocalFile(QStringLiteral("/Applications/My Apps/ares.app"))),
                 QStringLiteral("Found /Applications/My Apps/ares.app. Use it instead of "
                                "downloading about 80 MB?"));
        QCOMPARE(texts.updateOfferMessage(QStringLiteral("v147"), true),
                 QStringLiteral("Version v147 can be downloaded. Your current copy is kept until "
                                "the new one works."));
        QCOMPARE(texts.updateOfferMessage(QStringLiteral("v147"), false),
                 QStringLiteral("Version v147 can be downloaded."));
    }

    void licenceIsTheFileUnchanged() {
        QFile source(QStringLiteral(CARTWHEEL_LICENSE_FILE));
        QVERIFY(source.open(QIODevice::ReadOnly));
        const QByteArray bytes = source.readAll();
        // Pins the length of the source file itself; the comparison below would still pass if the
        // file and the built-in text changed together.
        QCOMPARE(bytes.size(), 743);
        QVERIFY(!bytes.endsWith('\n'));
        QCOMPARE(UiTexts().aresLicense().toUtf8(), bytes);
    }

    // Both cases of each extension, in the order given; the message names the one filter.
    void openPanelFilter() {
        // The mixed case is deliberate: "V64" must still give the lower-case pattern first, and
        // "7z" changes only its letter.
        const QStringList romTypes{QStringLiteral("z64"), QStringLiteral("V64"),
                                   QStringLiteral("7z")};
        QCOMPARE(OpenPanelOptions::nameFilters(QStringLiteral("Pick a ROM."), romTypes),
                 QStringList{QStringLiteral("Pick a ROM. (*.z64 *.Z64 *.v64 *.V64 *.7z *.7Z)")});
        // Without a message the patterns stand bare, with no parentheses around them.
        QCOMPARE(OpenPanelOptions::nameFilters(QString(), {QStringLiteral("z64")}),
                 QStringList{QStringLiteral("*.z64 *.Z64")});
        QCOMPARE(OpenPanelOptions::nameFilters(QStringLiteral("Pick a ROM."), {}), QStringList());
    }

    void openPanelAnswerIsALocalPath() {
        QCOMPARE(
            OpenPanelOptions::localPath(QUrl(QStringLiteral("file:///home/me/My%20Roms/a.z64"))),
            QStringLiteral("/home/me/My Roms/a.z64"));
        // The path ends like a ROM, but the scheme is not a local file, so the answer is empty.
        QCOMPARE(OpenPanelOptions::localPath(QUrl(QStringLiteral("https://127.0.0.1/a.z64"))),
                 QString());
        QCOMPARE(OpenPanelOptions::localPath(QUrl()), QString());
    }

    // The panel opens in the player's download folder, else at home, never in the working
    // folder.
    void openPanelStartsInTheDownloads() {
        TestHome home;
        const QString working = QDir::currentPath();
        const QString downloads = home.path() + QStringLiteral("/Fetched");
        // QFile does not create missing folders, so this one must exist before the settings file
        // is opened.
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/.config")));
        QFile dirs(home.path() + QStringLiteral("/.config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
        // Closing flushes the buffered line to disk; until then a reader might find the file
        // empty.
        dirs.close();
        // Named but missing: home.
        QCOMPARE(OpenPanelOptions::startFolder(), QUrl::fromLocalFile(QDir::homePath()));
        // Only the folder is new, the setting is unchanged, so the start folder must be worked out
        // afresh on each call.
        QVERIFY(QDir().mkpath(downloads));
        const QUrl start = OpenPanelOptions::startFolder();
        QCOMPARE(start, QUrl::fromLocalFile(downloads));
        QVERIFY(QDir(start.toLocalFile()).canonicalPath() != QDir(working).canonicalPath());
    }

    // The application's icon is read once the window has drawn, not before it shows.
    void windowIconComesWithTheFirstFrame() {
        // Has to come before the first window is constructed; software rendering needs no graphics
        // hardware.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QQuickWindow window;
        window.resize(64, 64);
        WindowIcon::setAfterFirstFrame(&window);
        // Makes the native window without showing it, so no frame has been drawn when the icon is
        // checked next.
        window.create();
        QVERIFY(QGuiApplication::windowIcon().isNull());
        // Listening starts before show(), so the first frame cannot slip past the spy.
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        window.show();
        QVERIFY(frames.wait(patienceMs()));
        // Asks for real pixels, since an icon can be non-null and still have no image to draw.
        QVERIFY(!QGuiApplication::windowIcon().pixmap(32).isNull());
        QVERIFY(!window.icon().isNull());
    }
};

QTEST_MAIN(TestUiHelpers)
#include "tst_uihelpers.moc"
