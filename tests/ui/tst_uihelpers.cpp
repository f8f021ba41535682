// The window's C++ helpers: link labels, the question texts, the licence, the open panel's filter.
#include "DesktopActions.h"
#include "DialogFilePicker.h"
#include "UiTexts.h"

#include <QFile>
#include <QtTest>

class TestUiHelpers : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(texts.updateOfferMessage(QStringLiteral("v147")),
                 QStringLiteral("Version v147 can be downloaded. Your current copy is kept until "
                                "the new one works."));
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
};

QTEST_GUILESS_MAIN(TestUiHelpers)
#include "tst_uihelpers.moc"
