// Peak memory of the replies that are read into memory, when a server on 127.0.0.1 sends an
// endless body as fast as loopback carries it: the release list (with and without chunked
// encoding), the store page and the link reply. Each case runs in a child process of its own,
// with the server on a thread beside the request, and prints that process's peak RSS, how long
// it took to give up and what it ended with. An idle child shows what the process costs anyway.

#include "support/FakeServer.h"
#include "support/PeakMemory.h"
#include "support/RunTask.h"
#include "support/ServerThread.h"

#include "errors/AppError.h"
#include "game/GameDownloader.h"
#include "install/AresInstaller.h"
#include "platform/PlatformError.h"
#include "platform/ServiceAddresses.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cstdio>

namespace {

const QStringList kCases = {
    "idle",       "release-list",      "release-list-chunked", "store-page", "store-page-chunked",
    "link-reply", "link-reply-chunked"};

FakeServer::Response endless(bool chunked) {
    FakeServer::Response response;
    response.generatedBytes = FakeServer::Response::kEndless;
    response.sendContentLength = false;
    response.chunked = chunked;
    response.chunkSize = 256 * 1024;
    return response;
}

FakeServer::Response storePage() {
    FakeServer::Response page;
    page.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    page.body = "<html><body><input type=\"hidden\" name=\"csrf_token\" value=\"t\">\n"
                "<a data-upload_id=\"7\">Rivvet64.z64</a></body></html>\n";
    return page;
}

// What the server answers in the case `which`.
void serveCase(FakeServer& server, const QString& which) {
    const bool chunked = which.endsWith(u"-chunked");
    server.on("GET", AresInstaller::latestURL(ReleaseSource::mac()).path(), endless(chunked));
    server.on("GET", QStringLiteral("/rivvet64"),
              which.startsWith(u"store-page") ? endless(chunked) : storePage());
    server.on("POST", QStringLiteral("/rivvet64/file/7"), endless(chunked));
}

QString outcomeText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError& e) {
        return e.message() + QStringLiteral(" [") + e.details() + u']';
    } catch (const PlatformError& e) {
        return e.domain() + u' ' + QString::number(e.code()) + u' ' + e.description();
    } catch (...) {
    }
    return QStringLiteral("another exception");
}

// One case, in this process: prints "peak-KiB seconds outcome".
int runCase(const QString& which) {
    ServerThread serving;
    if (!serving.start([&which](FakeServer& server) { serveCase(server, which); })) return 2;
    ServiceAddresses addresses = ServiceAddresses::defaults();
    addresses.githubApi = serving.server->url(QString()).adjusted(QUrl::RemovePath);
    addresses.gamePage = serving.server->url(QStringLiteral("/rivvet64"));
    ServiceAddresses::setCurrent(addresses);

    QElapsedTimer clock;
    clock.start();
    QString outcome = QStringLiteral("-");
    if (which.startsWith(u"release-list")) {
        const auto run =
            runTask(AresInstaller::fetchLatest(ReleaseSource::mac(), makeCancelHandle()), 600000);
        outcome = run.error ? outcomeText(run.error) : QStringLiteral("no error");
    } else if (which != u"idle") {
        const auto run = runTask(GameDownloader::download({}, makeCancelHandle()), 600000);
        outcome = run.error ? outcomeText(run.error) : QStringLiteral("no error");
    }
    std::printf("%lld %.2f %s\n", peakResidentKiB(), clock.elapsed() / 1000.0,
                qPrintable(outcome.left(160)));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == u"--case") return runCase(arguments[2]);

    const int runs = arguments.size() > 1 ? qMax(1, arguments[1].toInt()) : 3;
    std::printf("%-22s %14s %10s  %s\n", "reply", "peak RSS MiB", "seconds", "outcome");
    for (const QString& which : kCases) {
        for (int i = 0; i < runs; ++i) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(app.applicationFilePath(), {QStringLiteral("--case"), which});
            child.waitForFinished(-1);
            const QStringList fields =
                QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(u' ');
            if (child.exitCode() != 0 || fields.size() < 3) {
                std::printf("%-22s failed (status %d)\n", qPrintable(which), child.exitCode());
                continue;
            }
            std::printf("%-22s %14.1f %10s  %s\n", qPrintable(which), fields[0].toDouble() / 1024,
                        qPrintable(fields[1]), qPrintable(fields.mid(2).join(u' ')));
        }
    }
    return 0;
}
