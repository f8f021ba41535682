#include "support/FakeServer.h"
#include "support/Patience.h"
#include "support/ReplyGate.h"
#include "support/TestHome.h"

#include "net/ReplyWatch.h"
#include "platform/PlatformError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

// The watcher on its own, where the transports' tests cannot look: how a reply ended when
// several things tried to end it, and what comes after the end.
namespace {

using Ending = ReplyWatch::Ending;
using Stop = ReplyWatch::Stop;

// What the test does to the reply once its headers are in, and again once it has finished.
enum class Act {
    Nothing,
    Cancel,
    StopByTransport,
    PassLimit,         // a body the size limit refuses
    StartDeadline,     // a deadline that has already run out
    StopThenCancel,    // the transport stops it, then our cancel comes before the end
    StopThenPassLimit, // two reasons to stop, one after the other
};

enum class Body { Whole, Error, Redirect, TwoLengths, Held, Dropped };

FakeServer::Response responseFor(Body body, const FakeServer& server,
                                 const std::shared_ptr<ReplyGate>& gate) {
    FakeServer::Response response;
    response.body = QByteArray(1000, 'x');
    switch (body) {
    case Body::Whole:
        break;
    case Body::Error:
        response.status = 503;
        break;
    case Body::Redirect:
        response = FakeServer::redirect(server.url(QStringLiteral("/elsewhere")));
        response.generatedBytes = FakeServer::Response::kEndless;
        response.chunked = true;
        break;
    case Body::TwoLengths:
        response.sendContentLength = false;
        response.headers = {{"Content-Length", "999"}, {"Content-Length", "1000"}};
        break;
    case Body::Held:
        // Held after its first bytes: it cannot end by itself while the test acts on it.
        response.gate = gate;
        response.holdAt = 10;
        break;
    case Body::Dropped:
        response.dropAfter = 100;
        break;
    }
    return response;
}

} // namespace

class TestReplyWatch : public QObject {
    Q_OBJECT
    TestHome m_home;

private slots:
    void initTestCase() { useTestApplicationNames(); }

    void endsOnceAndSaysHow_data() {
        QTest::addColumn<int>("body");
        QTest::addColumn<int>("atHeaders");
        QTest::addColumn<int>("afterEnd");
        QTest::addColumn<bool>("stalls"); // under a low-speed limit it cannot meet
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("stoppedFor");
        QTest::addColumn<int>("urlError"); // the failure's code; 0: the ending is no failure
        const bool never = false;
        const bool stalled = true;
        const auto row = [&](const char* name, Body body, Act atHeaders, Act afterEnd, bool stalls,
                             Ending ending, Stop stop, int urlError) {
            QTest::newRow(name) << int(body) << int(atHeaders) << int(afterEnd) << stalls
                                << int(ending) << int(stop) << urlError;
        };
        // Each way a reply can end, alone.
        row("a whole answer", Body::Whole, Act::Nothing, Act::Nothing, never, Ending::Finished,
            Stop::None, 0);
        row("an error answer", Body::Error, Act::Nothing, Act::Nothing, never, Ending::ErrorAnswer,
            Stop::None, 0);
        row("a redirect, its endless body unread", Body::Redirect, Act::Nothing, Act::Nothing,
            never, Ending::Redirected, Stop::Redirect, 0);
        row("two lengths", Body::TwoLengths, Act::Nothing, Act::Nothing, never,
            Ending::ConflictingLength, Stop::ConflictingLength, UrlError::badServerResponse);
        row("cancelled", Body::Held, Act::Cancel, Act::Nothing, never, Ending::Cancelled,
            Stop::None, UrlError::cancelled);
        row("out of time", Body::Held, Act::StartDeadline, Act::Nothing, never, Ending::TimedOut,
            Stop::OutOfTime, UrlError::timedOut);
        row("too slow", Body::Held, Act::Nothing, Act::Nothing, stalled, Ending::TimedOut,
            Stop::TooSlow, UrlError::timedOut);
        row("over its limit", Body::Held, Act::PassLimit, Act::Nothing, never, Ending::OverLimit,
            Stop::OverLimit, 0);
        row("stopped by the transport", Body::Held, Act::StopByTransport, Act::Nothing, never,
            Ending::ByTransport, Stop::ByTransport, 0);
        row("the connection dropped", Body::Dropped, Act::Nothing, Act::Nothing, never,
            Ending::TransportFailure, Stop::None, UrlError::networkConnectionLost);
        // Several at once: the first stop is kept, and the reply is ended only once.
        row("two stops, the first kept", Body::Held, Act::StopThenPassLimit, Act::Nothing, never,
            Ending::ByTransport, Stop::ByTransport, 0);
        // A cancel before the end is the player's word, whatever else stopped the reply.
        row("a stop, then a cancel before the end", Body::Held, Act::StopThenCancel, Act::Nothing,
            never, Ending::Cancelled, Stop::ByTransport, UrlError::cancelled);
        // After the end nothing changes how it ended.
        row("a cancel after the end", Body::Whole, Act::Nothing, Act::Cancel, never,
            Ending::Finished, Stop::None, 0);
        row("a cancel after an error answer", Body::Error, Act::Nothing, Act::Cancel, never,
            Ending::ErrorAnswer, Stop::None, 0);
        row("a deadline after the end", Body::Whole, Act::Nothing, Act::StartDeadline, never,
            Ending::Finished, Stop::None, 0);
    }
    void endsOnceAndSaysHow() {
        QFETCH(int, body);
        QFETCH(int, atHeaders);
        QFETCH(int, afterEnd);
        QFETCH(bool, stalls);
        QFETCH(int, ending);
        QFETCH(int, stoppedFor);
        QFETCH(int, urlError);
        // Ending a reply twice is what makes Qt warn.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));

        FakeServer server;
        QVERIFY(server.start());
        const auto gate = std::make_shared<ReplyGate>();
        server.on("GET", QStringLiteral("/file"), responseFor(Body(body), server, gate));
        const auto openGate = qScopeGuard([&gate] { gate->open(); });

        QNetworkAccessManager manager;
        QNetworkRequest request(server.url(QStringLiteral("/file")));
        ReplyWatch::bound(request);
        QNetworkReply* reply = manager.get(request);
        const auto dropReply = qScopeGuard([reply] { reply->deleteLater(); });
        const CancelHandle cancel = makeCancelHandle();
        QTimer deadline;
        deadline.setSingleShot(true);
        // A held body gets nowhere near 1000 B/s; without a stall the limit is off.
        const LowSpeedLimit lowSpeed = stalls ? LowSpeedLimit{1000, std::chrono::milliseconds(120)}
                                              : LowSpeedLimit{0, std::chrono::milliseconds(0)};
        ReplyWatch watch(reply, {lowSpeed, 500, &deadline}, cancel);

        const auto act = [&](Act what) {
            switch (what) {
            case Act::Nothing:
                break;
            case Act::Cancel:
                cancel->cancel();
                break;
            case Act::StopByTransport:
                watch.stop(Stop::ByTransport);
                break;
            case Act::PassLimit:
                QVERIFY(watch.withinLimit(500));
                QVERIFY(!watch.withinLimit(501));
                break;
            case Act::StartDeadline:
                deadline.start(0);
                break;
            case Act::StopThenCancel:
                watch.stop(Stop::ByTransport);
                cancel->cancel();
                break;
            case Act::StopThenPassLimit:
                watch.stop(Stop::ByTransport);
                QVERIFY(!watch.withinLimit(501));
                break;
            }
        };
        int errors = 0;
        connect(reply, &QNetworkReply::errorOccurred, this, [&errors] { ++errors; });
        connect(reply, &QNetworkReply::metaDataChanged, this, [&] { act(Act(atHeaders)); });
        WAIT_VERIFY(reply->isFinished());
        act(Act(afterEnd));
        // Whatever the late act queued or started has had its turn.
        if (Act(afterEnd) == Act::StartDeadline) WAIT_VERIFY(!deadline.isActive());
        QCoreApplication::processEvents();

        QCOMPARE(int(watch.ending()), ending);
        QCOMPARE(int(watch.stoppedFor()), stoppedFor);
        QVERIFY(errors <= 1);
        const std::optional<PlatformError> failure = watch.failure();
        QCOMPARE(failure ? failure->code() : 0, urlError);
    }
};

QTEST_GUILESS_MAIN(TestReplyWatch)
#include "tst_replywatch.moc"
