// The texts that name the machine: each has a macOS and a Linux wording, and the build shows
// its own column everywhere the text is used.
#include "app/Texts.h"
#include "install/ReleaseSource.h"
#include "platform/PlatformFlavor.h"

#include <QtTest>

namespace {

const QString kDistributionHint =
    QStringLiteral("If Ares did not open, run it once from a terminal to see why, or install ares "
                   "from your distribution's packages.");

} // namespace

Q_DECLARE_METATYPE(const PlatformText*)
Q_DECLARE_METATYPE(const QString*)

class TestPlatformTexts : public QObject {
    Q_OBJECT
private slots:
    void bothColumnsWordForWord_data() {
        QTest::addColumn<const PlatformText*>("text");
        QTest::addColumn<const QString*>("constant");
        QTest::addColumn<QString>("mac");
        QTest::addColumn<QString>("onLinux");
        QTest::newRow("start failed")
            << &Texts::Words::startBlockedHint << &Texts::startBlockedHint
            << QStringLiteral("If macOS blocked Ares, open System Settings, then "
                              "Privacy and Security, scroll down and click Open "
                              "Anyway next to ares.")
            << kDistributionHint;
        QTest::newRow("run failed")
            << &Texts::Words::runBlockedHint << &Texts::runBlockedHint
            << QStringLiteral("If macOS blocked it, open System Settings, then Privacy "
                              "and Security, and click Open Anyway next to ares.")
            << kDistributionHint;
        QTest::newRow("offer title")
            << &Texts::Words::externalOfferTitle << &Texts::externalOfferTitle
            << QStringLiteral("Ares is already on this Mac")
            << QStringLiteral("Ares is already on this computer");
        QTest::newRow("footer line")
            << &Texts::Words::usingExistingAres << &Texts::usingExistingAres
            << QStringLiteral("Using the Ares already on this Mac")
            << QStringLiteral("Using the Ares already on this computer");
        QTest::newRow("download refused, copy kept")
            << &Texts::Words::notAProgramKept << &Texts::notAProgramKept
            << QStringLiteral("The downloaded Ares is not a program for this Mac, so your current "
                              "Ares was not changed.")
            << QStringLiteral("The downloaded Ares is not a program for this computer, so your "
                              "current Ares was not changed.");
        QTest::newRow("download refused, first install")
            << &Texts::Words::notAProgramNothingInstalled << &Texts::notAProgramNothingInstalled
            << QStringLiteral("The downloaded Ares is not a program for this Mac. Nothing was "
                              "installed.")
            << QStringLiteral("The downloaded Ares is not a program for this computer. Nothing "
                              "was installed.");
        QTest::newRow("folder link")
            << &Texts::Words::showSupportFolder << &Texts::showSupportFolder
            << QStringLiteral("Show in Finder") << QStringLiteral("Show in File Manager");
    }
    void bothColumnsWordForWord() {
        QFETCH(const PlatformText*, text);
        QFETCH(const QString*, constant);
        QFETCH(QString, mac);
        QFETCH(QString, onLinux);
        QCOMPARE(text->onMac, mac);
        QCOMPARE(text->onLinux, onLinux);
        // The constant the flows use is this build's column.
        QCOMPARE(*constant, Platform::macWords ? mac : onLinux);
#ifdef Q_OS_MACOS
        QVERIFY(Platform::macWords);
#else
        QVERIFY(!Platform::macWords);
#endif
    }

    // The no-download sentence belongs to the release source, which names the machine.
    void noDownloadSentenceOfEachSource() {
        QCOMPARE(ReleaseSource::mac().noDownloadMessage(QStringLiteral("v147")),
                 QStringLiteral("The latest Ares release (v147) has no macOS download."));
        QCOMPARE(ReleaseSource::forLinux(QStringLiteral("a/b"), QStringLiteral("aarch64"))
                     .noDownloadMessage(QStringLiteral("v147")),
                 QStringLiteral("The latest Ares release (v147) has no download for this "
                                "computer (Linux aarch64)."));
    }
};

QTEST_GUILESS_MAIN(TestPlatformTexts)
#include "tst_platformtexts.moc"
