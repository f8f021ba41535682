// The window's C++ helpers: link labels, the question texts, the licence, the open panel's filter.
#include "DesktopActions.h"
#include "DialogFilePicker.h"
#include "TestHome.h"
#include "UiTexts.h"
#include "install/Paths.h"
#include "platform/ServiceAddresses.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QtTest>

namespace {
// Records what would have been opened instead of opening it.
class RecordingDesktop : public DesktopActions {
public:
    mutable QList<QUrl> opened;
    mutable QStringList shown;

protected:
    void openUrl(const QUrl& url) const override { opened << url; }
    void showInFileViewer(const QString& path) const override {
        shown << path + (QFileInfo(path).isDir() ? QStringLiteral(" (exists)") : QString());
    }
};
} // namespace

class TestUiHelpers : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { useTestApplicationNames(); }

    void showSupportFolderCreatesItFirst() {
        TestHome home;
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
        QCOMPARE(desktop.shown, QStringList{Paths::support()});
    }

    void linksOpenTheCurrentAddresses() {
        const ServiceAddresses saved = ServiceAddresses::current();
        ServiceAddresses addresses = saved;
        addresses.gamePage = QUrl(QStringLiteral("http://127.0.0.1:8123/rivvet64"));
        addresses.aresSite = QUrl(QStringLiteral("not a web address"));
        ServiceAddresses::setCurrent(addresses);
        RecordingDesktop desktop;
        ServiceAddresses::setCurrent(saved);

        desktop.openGamePage();
        desktop.openAresSite();
        QCOMPARE(desktop.opened, QList<QUrl>{addresses.gamePage});
        QCOMPARE(desktop.gamePageLabel(), QStringLiteral("127.0.0.1/rivvet64"));
        QCOMPARE(desktop.aresSiteLabel(), QString());
    }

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
        QCOMPARE(DesktopActions::isLinkable(url), !page.isEmpty());
    }

    void questionTexts() {
        UiTexts texts;
        QCOMPARE(texts.externalOfferMessage(QStringLiteral("/Applications/My Apps/ares.app")),
                 QStringLiteral("Found /Applications/My Apps/ares.app. Use it instead of "
                                "downloading about 80 MB?"));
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
        QCOMPARE(bytes.size(), 743);
        QVERIFY(!bytes.endsWith('\n'));
        QCOMPARE(UiTexts().aresLicense().toUtf8(), bytes);
    }

    void openPanelFilter() {
        QCOMPARE(DialogFilePicker::nameFilter({QStringLiteral("t"),
                                               QStringLiteral("m"),
                                               {QStringLiteral("z64"), QStringLiteral("v64")}}),
                 QStringLiteral("*.z64 *.Z64 *.v64 *.V64"));
        QCOMPARE(DialogFilePicker::nameFilter({QStringLiteral("t"), QString(), {}}), QString());
    }

    // The panel opens in the player's download folder, else at home, never in the working
    // folder; the message is a line of its own, not the label of the file-type filter.
    void openPanelStartsInTheDownloads() {
        TestHome home;
        const QString working = QDir::currentPath();
        const QString downloads = home.path() + QStringLiteral("/Fetched");
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/.config")));
        QFile dirs(home.path() + QStringLiteral("/.config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
        dirs.close();
        // Named but missing: home.
        QCOMPARE(DialogFilePicker::startFolder(), QDir::homePath());
        QVERIFY(QDir().mkpath(downloads));
        QCOMPARE(DialogFilePicker::startFolder(), downloads);

        const FilePicker::Options options{QStringLiteral("Choose a Nintendo 64 game"),
                                          QStringLiteral("Pick a .z64 or .v64 ROM file."),
                                          {QStringLiteral("z64")}};
        QFileDialog dialog;
        DialogFilePicker::prepare(dialog, options);
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(downloads).canonicalPath());
        QVERIFY(QDir(dialog.directory()).canonicalPath() != QDir(working).canonicalPath());
        QCOMPARE(dialog.windowTitle(), options.title);
        QVERIFY(dialog.labelText(QFileDialog::FileType) != options.message);
        dialog.show();
        const auto* message = dialog.findChild<QLabel*>(QStringLiteral("panelMessage"));
        QVERIFY(message);
        QCOMPARE(message->text(), options.message);
        QVERIFY(message->isVisible());
        dialog.reject();
    }
};

QTEST_MAIN(TestUiHelpers)
#include "tst_uihelpers.moc"
