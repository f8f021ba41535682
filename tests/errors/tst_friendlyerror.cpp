/*
 * Checks how exceptions caught as std::exception_ptr become the message and details a player
 * reads, and which of them count as a cancellation. Most tests wrap an error with ptr(), pass it
 * to FriendlyError::make with a phrase for the task under way, and compare both texts. The others
 * check the step before that, where PlatformError turns Qt network errors, std::error_code values
 * and errno numbers into a domain and code pair. That pair links the two halves: the wording is
 * chosen from it, so a changed translation also changes the sentence shown.
 */
#include "errors/Cancellation.h"
#include "errors/FriendlyError.h"
#include "platform/PlatformError.h"
#include "platform/PlatformFlavor.h"

#include <QtTest>

namespace {
// std::make_exception_ptr stores the object under its static type E, so callers must pass the
// concrete error type; an error passed as its base class would be sliced and no longer caught as
// what it was.
template <typename E> std::exception_ptr ptr(E e) {
    return std::make_exception_ptr(std::move(e));
}
} // namespace

class TestFriendlyError : public QObject {
    Q_OBJECT
private slots:
    // An AppError already carries its final wording, so the task phrase given to make must leave
    // no trace in the result, whether or not the error has details of its own.
    void appErrorPassesUnchanged() {
        const AppError plain(QStringLiteral("Ares or the game could not be found."));
        QCOMPARE(FriendlyError::make(ptr(plain), QStringLiteral("Starting Ares")), plain);
        const AppError detailed(QStringLiteral("Gamestall did not return a download link."),
                                QStringLiteral("<html>"));
        QCOMPARE(FriendlyError::make(ptr(detailed), QStringLiteral("Getting the game")), detailed);
    }

    // A code has meaning only within its domain, so several numbers appear twice: 28 means a full
    // disk under NSPOSIXErrorDomain but gets the fallback under NSCocoaErrorDomain, and 640 the
    // other way round.
    void wording_data() {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString timeout = "The server took too long to answer. Try again in a moment.";
        const QString offline = "No internet connection. Check your network and try again.";
        const QString full = "Your disk is full. Free some space and try again.";
        const QString fallback = "Getting the game failed: It broke.";
        QTest::newRow("timeout") << "NSURLErrorDomain" << -1001 << timeout;
        // -1002 is left out of this run on purpose of the mapping: it gets its own row below,
        // expecting the fallback.
        for (int code : {-1003, -1004, -1005, -1006, -1009})
            QTest::newRow(qPrintable(QString::number(code)))
                << "NSURLErrorDomain" << code << offline;
        QTest::newRow("bad url") << "NSURLErrorDomain" << -1002 << fallback;
        QTest::newRow("bad response") << "NSURLErrorDomain" << -1011 << fallback;
        QTest::newRow("cocoa 640") << "NSCocoaErrorDomain" << 640 << full;
        QTest::newRow("posix 28") << "NSPOSIXErrorDomain" << 28 << full;
        QTest::newRow("cocoa 28") << "NSCocoaErrorDomain" << 28 << fallback;
        QTest::newRow("posix 640") << "NSPOSIXErrorDomain" << 640 << fallback;
        QTest::newRow("-1001 elsewhere") << "NSCocoaErrorDomain" << -1001 << fallback;
        QTest::newRow("-1009 elsewhere") << "NSPOSIXErrorDomain" << -1009 << fallback;
    }
    void wording() {
        QFETCH(QString, domain);
        QFETCH(int, code);
        QFETCH(QString, message);
        const AppError e = FriendlyError::make(ptr(PlatformError(domain, code, "It broke.")),
                                               QStringLiteral("Getting the game"));
        QCOMPARE(e.message(), message);
        // The details have the same three lines whichever sentence was chosen: task, domain with
        // code, description. The timeout row gives "Getting the game", "NSURLErrorDomain -1001"
        // and "It broke.", so the raw cause survives a friendlier message.
        QCOMPARE(e.details(),
                 QStringLiteral("Getting the game\n%1 %2\nIt broke.").arg(domain).arg(code));
    }

    // An empty description is not replaced by anything: the message ends in a colon and a space,
    // and the details end in a newline, which keeps the third line present but empty.
    void fallbackKeepsContextWithEmptyDescription() {
        const AppError e = FriendlyError::make(ptr(PlatformError("NSCocoaErrorDomain", 4, "")),
                                               QStringLiteral("Updating Ares"));
        QCOMPARE(e.message(), QStringLiteral("Updating Ares failed: "));
        QCOMPARE(e.details(), QStringLiteral("Updating Ares\nNSCocoaErrorDomain 4\n"));
    }

    void foreignExceptionUsesItsText() {
        const AppError e = FriendlyError::make(ptr(std::runtime_error("bad json")),
                                               QStringLiteral("Checking the ROM"));
        QCOMPARE(e.message(), QStringLiteral("Checking the ROM failed: bad json"));
        // Only the number of lines is pinned here, since an exception that is not a PlatformError
        // brings no domain or code of its own to compare.
        QCOMPARE(e.details().split(u'\n').size(), 3);
    }

    // Cancellation is recognised by type or by the exact pair NSURLErrorDomain and -999, never by
    // text: an AppError or runtime_error that speaks of cancelling is still a failure, and so is
    // -999 in another domain.
    void isCancel() {
        QVERIFY(FriendlyError::isCancel(ptr(TaskCancelled())));
        QVERIFY(FriendlyError::isCancel(ptr(PlatformError::cancelled())));
        QVERIFY(FriendlyError::isCancel(ptr(PlatformError("NSURLErrorDomain", -999, "x"))));
        QVERIFY(!FriendlyError::isCancel(ptr(AppError("Cancelled. Nothing was changed."))));
        QVERIFY(!FriendlyError::isCancel(ptr(PlatformError("NSCocoaErrorDomain", -999, "x"))));
        QVERIFY(!FriendlyError::isCancel(ptr(PlatformError("NSCocoaErrorDomain", 3072, "x"))));
        QVERIFY(!FriendlyError::isCancel(ptr(PlatformError("NSURLErrorDomain", -1001, "x"))));
        QVERIFY(!FriendlyError::isCancel(ptr(std::runtime_error("cancelled"))));
    }

    void qtNetworkErrorsTranslate_data() {
        QTest::addColumn<int>("qtError");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<int>("code");
        using E = QNetworkReply::NetworkError;
        // Qt reports the same OperationCanceledError for both of these rows, so the timedOut flag
        // alone decides between -999, which isCancel accepts, and -1001, which is worded as a slow
        // server.
        QTest::newRow("abort") << int(E::OperationCanceledError) << false << -999;
        QTest::newRow("inactivity") << int(E::OperationCanceledError) << true << -1001;
        QTest::newRow("timeout") << int(E::TimeoutError) << false << -1001;
        QTest::newRow("host") << int(E::HostNotFoundError) << false << -1003;
        QTest::newRow("refused") << int(E::ConnectionRefusedError) << false << -1004;
        QTest::newRow("closed") << int(E::RemoteHostClosedError) << false << -1005;
        QTest::newRow("tls") << int(E::SslHandshakeFailedError) << false << -1200;
    }
    void qtNetworkErrorsTranslate() {
        QFETCH(int, qtError);
        QFETCH(bool, timedOut);
        QFETCH(int, code);
        const auto e =
            PlatformError::fromNetwork(QNetworkReply::NetworkError(qtError), "x", timedOut);
        QCOMPARE(e.domain(), QStringLiteral("NSURLErrorDomain"));
        QCOMPARE(e.code(), code);
    }

    // The details keep their three lines; on Linux the third also names the Qt error.
    void detailsNameTheQtErrorOnLinux_data() {
        QTest::addColumn<int>("flavor");
        QTest::addColumn<QString>("third");
        QTest::newRow("Linux") << int(PlatformFlavor::Linux)
                               << "Could not connect to the server. "
                                  "(QNetworkReply::ConnectionRefusedError)";
        QTest::newRow("Mac") << int(PlatformFlavor::Mac) << "Could not connect to the server.";
    }
    void detailsNameTheQtErrorOnLinux() {
        QFETCH(int, flavor);
        QFETCH(QString, third);
        // The flavor is shared by the whole process. It has to be put back before the first
        // QCOMPARE, because a failing QCOMPARE returns from the function at once and would leave
        // the changed flavor to later tests.
        const PlatformFlavor before = Platform::flavor();
        Platform::setFlavor(PlatformFlavor(flavor));
        const AppError e = FriendlyError::make(
            ptr(PlatformError::fromNetwork(QNetworkReply::ConnectionRefusedError, "refused")),
            QStringLiteral("Getting Ares"));
        Platform::setFlavor(before);
        QCOMPARE(e.message(),
                 QStringLiteral("No internet connection. Check your network and try again."));
        QCOMPARE(e.details(), QStringLiteral("Getting Ares\nNSURLErrorDomain -1004\n") + third);
        // An error of our own, or one that did not come from Qt's network, names nothing more.
        Platform::setFlavor(PlatformFlavor(flavor));
        // Both data rows expect the same text here, so the Linux row proves that the suffix
        // depends on where the error came from and not on the flavor alone.
        const AppError plain = FriendlyError::make(
            ptr(PlatformError(QStringLiteral("NSPOSIXErrorDomain"), 28, QStringLiteral("Full."))),
            QStringLiteral("Getting Ares"));
        Platform::setFlavor(before);
        QCOMPARE(plain.details(), QStringLiteral("Getting Ares\nNSPOSIXErrorDomain 28\nFull."));
    }

    // The same ENOSPC takes two routes: fromFileSystem gives 640 in the Cocoa domain, while
    // fromErrno keeps the number 28 in the POSIX domain. The wording rows above map both pairs to
    // the full disk sentence.
    void fileSystemErrorsTranslate() {
        using A = PlatformError::FileAction;
        const auto full = PlatformError::fromFileSystem(
            std::error_code(ENOSPC, std::generic_category()), "/x/ares.zip", A::Write);
        QCOMPARE(full.domain(), QStringLiteral("NSCocoaErrorDomain"));
        QCOMPARE(full.code(), 640);
        QVERIFY(full.description().contains(QStringLiteral("ares.zip")));
        const auto missing = PlatformError::fromFileSystem(
            std::error_code(ENOENT, std::generic_category()), "/x/a.z64", A::Read);
        QCOMPARE(missing.code(), 260);
        QCOMPARE(PlatformError::fromErrno(ENOSPC).domain(), QStringLiteral("NSPOSIXErrorDomain"));
        QCOMPARE(PlatformError::fromErrno(ENOSPC).code(), 28);
    }
};

QTEST_GUILESS_MAIN(TestFriendlyError)
#include "tst_friendlyerror.moc"
