// The texts that name the machine: each has a macOS and a Linux wording, and the build shows
// its own column everywhere the text is used.
#include "app/Texts.h"
#include "install/release/ReleaseSource.h"
#include "platform/PlatformFlavor.h"

#include <QtTest>

namespace {

// One Linux wording serves two rows, start failed and run failed, which have separate texts on
// macOS.
const QString kTerminalHint =
    QStringLiteral("If Ares did not open, run it once from a terminal to see why.");

} // namespace

// The data table stores its cells by metatype, so the two pointer types used as columns are
// declared here, ahead of the class that uses them.
Q_DECLARE_METATYPE(const PlatformText*)
Q_DECLARE_METATYPE(const QString*)

class TestPlatformTexts : public QObject {
    Q_OBJECT
private slots:
    // Each row ties a pair of wordings to the constant of the same text and to the expected
    // sentences, spelled out. The first two columns hold addresses that are read after this
    // function has returned, so a row must point at objects that live on, not at temporaries. A
    // text without a row here is not checked by this test.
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
            << kTerminalHint;
        QTest::newRow("run failed")
            << &Texts::Words::runBlockedHint << &Texts::runBlockedHint
            << QStringLiteral("If macOS blocked it, open System Settings, then Privacy "
                              "and Security, and click Open Anyway next to ares.")
            << kTerminalHint;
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
        // Here the columns differ in more than the name of the machine, since the two systems
        // download from different places.
        QTest::newRow("where the emulator comes from")
            << &Texts::Words::aresSource << &Texts::aresSource
            << QStringLiteral("It is downloaded from its official GitHub releases page.")
            << QStringLiteral("On this computer it is downloaded from a community AppImage build "
                              "published on GitHub.");
    }
    void bothColumnsWordForWord() {
        QFETCH(const PlatformText*, text);
        QFETCH(const QString*, constant);
        QFETCH(QString, mac);
        QFETCH(QString, onLinux);
        // Both wordings are compared on each system, so a Linux run also notices a changed macOS
        // sentence, and the other way round.
        QCOMPARE(text->onMac, mac);
        QCOMPARE(text->onLinux, onLinux);
        // The constant the flows use is this build's column.
        QCOMPARE(*constant, Platform::macWords ? mac : onLinux);
#ifdef Q_OS_MACOS
        // The comparison above would still pass if macWords were wrong and the constants followed
        // it. Checking it against the target system closes that gap.
        QVERIFY(Platform::macWords);
#else
        QVERIFY(!Platform::macWords);
#endif
    }

    // The no-download sentence belongs to the release source, which names the machine.
    void noDownloadSentenceOfEachSource() {
        // Both sources are built directly instead of through the flavor in use, so each sentence
        // can be checked on either system.
        QCOMPARE(ReleaseSource::mac().noDownloadMessage(QStringLiteral("v147")),
                 QStringLiteral("The latest Ares release (v147) has no macOS download."));
        // The second argument ends up in the sentence: "aarch64" gives "(Linux aarch64)". The
        // repository name does not appear in it.
        QCOMPARE(ReleaseSource::forLinux(QStringLiteral("a/b"), QStringLiteral("aarch64"))
                     .noDownloadMessage(QStringLiteral("v147")),
                 QStringLiteral("The latest Ares release (v147) has no download for this "
                                "computer (Linux aarch64)."));
    }

    // A build tag of the default Linux repository reads as "{version} (build of {date})" in
    // every sentence that names a tag; on macOS tags are shown as they are.
    void buildTagsInEverySentence() {
        // The shown form keeps "v148" from before the @ and the date between @ and the underscore;
        // the digits after the underscore are dropped.
        const QString tag = QStringLiteral("v148@2026-08-16_1786894023");
        const QString shown = QStringLiteral("v148 (build of 2026-08-16)");
        // A lambda rather than a list, because the sentences have to be built anew under each
        // flavor. The first three follow the flavor set at the time of the call, the fourth comes
        // from an explicit Linux source. The order must match the expected list below.
        const auto sentences = [&] {
            return QStringList{
                Texts::updateOfferMessage(tag, false), Texts::newestVersion(tag),
                Texts::updateInstalled(tag, false),
                ReleaseSource::forLinux(QStringLiteral("a/b"), QStringLiteral("x86_64"))
                    .noDownloadMessage(tag)};
        };
        // Under Linux all four sentences carry the readable form, for example "Ares v148 (build of
        // 2026-08-16) is installed."
        const QStringList expected{
            QStringLiteral("Version %1 can be downloaded.").arg(shown),
            QStringLiteral("Ares %1 is the newest version.").arg(shown),
            QStringLiteral("Ares %1 is installed.").arg(shown),
            QStringLiteral("The latest Ares release (%1) has no download for this computer "
                           "(Linux x86_64).")
                .arg(shown)};
        // The flavor is shared by the whole process, so the old value is remembered before it is
        // switched.
        const PlatformFlavor before = Platform::flavor();
        Platform::setFlavor(PlatformFlavor::Linux);
        const QStringList onLinux = sentences();
        Platform::setFlavor(PlatformFlavor::Mac);
        const QStringList onMac = sentences();
        // Restored before the first QCOMPARE on purpose: a failing comparison leaves the function
        // at once, and the tests after it would then run with the macOS flavor. For the same
        // reason the results are only collected above and compared below.
        Platform::setFlavor(before);
        QCOMPARE(onLinux, expected);
        // Only the first three sentences depend on the flavor; on macOS they show the whole tag,
        // "v148@2026-08-16_1786894023", unchanged.
        QCOMPARE(onMac.mid(0, 3),
                 (QStringList{QStringLiteral("Version %1 can be downloaded.").arg(tag),
                              QStringLiteral("Ares %1 is the newest version.").arg(tag),
                              QStringLiteral("Ares %1 is installed.").arg(tag)}));
        // The Linux source's sentence is the Linux one whatever the flavor in use.
        QCOMPARE(onMac.value(3), expected.value(3));
    }
};

QTEST_GUILESS_MAIN(TestPlatformTexts)
#include "tst_platformtexts.moc"
