/*
 * Plays GitHub, a file host and a game store on three local servers. The constructor writes the
 * downloads to disk and registers the routes; GitHub's asset lists and the store's link answer
 * then send the program on to the file host. Handlers read the files, the version and the public
 * knobs at each request, so a test can change them between requests. The program uses these
 * servers only once apply() has run, and the default emulator script waits on m_runGate until
 * endEmulator().
 */
#include "FakeServices.h"

#include "FakeReleaseList.h"
#include "ReleaseZip.h"
#include "RomFixture.h"
#include "platform/PlatformFlavor.h"
#include "platform/ServiceAddresses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Both markers are filled by one arg() call, so a '%' in the token could not be mistaken for the
// second marker.
QByteArray storePage(const QString& token) {
    return QStringLiteral("<html><body>\n<form method=\"post\">\n"
                          "  <input type=\"hidden\" name=\"csrf_token\" value=\"%1\">\n</form>\n"
                          "<div class=\"upload\"><strong>Rivvet64.z64</strong> 16 MB\n"
                          "  <a class=\"download_btn\" data-upload_id=\"%2\">Download</a></div>\n"
                          "</body></html>\n")
        .arg(token, QString::fromLatin1(FakeServices::uploadId))
        .toUtf8();
}

QJsonObject assetOf(const QString& name, qint64 size, const QUrl& url) {
    return {{"name", name}, {"size", size}, {"browser_download_url", url.toString()}};
}

// An AppImage for a machine that is not this one, so a wrong choice shows.
QString otherArch() {
    return Platform::machineArch() == QStringLiteral("aarch64") ? QStringLiteral("x86_64")
                                                                : QStringLiteral("aarch64");
}

} // namespace

FakeServices::FakeServices(const QString& folder)
    : m_folder(folder), m_archive(folder + QStringLiteral("/ares-macos-universal.zip")),
      m_appImage(folder + QStringLiteral("/ares.AppImage")),
      m_rom(folder + QStringLiteral("/game.z64")),
      m_argsFile(folder + QStringLiteral("/ares-args")) {
    // Comes first because the ROM, the archive and the AppImage are all written into this folder.
    QDir().mkpath(folder);
    static int gates = 0; // a FIFO name of its own, should another world share the folder
    m_runGate =
        std::make_unique<RunGate>(folder + QStringLiteral("/ares-run-gate-%1").arg(++gates));
    github.start();
    files.start();
    store.start();
    // Headed like the real game, so a download of it is the same game as one stored before.
    serveGameWithHeader(RomHeader::named("RIVVET64", "NRVE"));
    // Needs m_runGate to exist already, since the default script takes its waiting command from
    // it.
    buildRelease();

    // The archive's size is looked up per request, so it stays right after another buildRelease().
    github.on("GET", kMacReleaseListPath, [this](const FakeServer::Request&) {
        QJsonObject asset{
            {"name", "ares-macos-universal.zip"},
            {"size", QFileInfo(m_archive).size()},
            {"browser_download_url", files.url(QStringLiteral("/releases/ares.zip")).toString()}};
        QJsonObject symbols{
            {"name", "ares-macos-universal-dSYMs.zip"},
            {"size", 10},
            {"browser_download_url", files.url(QStringLiteral("/releases/dsyms.zip")).toString()}};
        // The symbols come first and also end in .zip, so a program that takes the first zip
        // follows a link that has no route here.
        const QJsonObject release{{"tag_name", tag()}, {"assets", QJsonArray{symbols, asset}}};
        return FakeServer::json(QJsonDocument(release).toJson());
    });
    github.on("GET", kLinuxReleaseListPath, [this](const FakeServer::Request&) {
        const QString name = appImageAssetName();
        // On x86_64 the name ending in "x86_64.AppImage" becomes one ending in "aarch64.AppImage",
        // and nothing else differs.
        const QString other = QString(name).replace(Platform::machineArch(), otherArch());
        // The right AppImage stands last, behind a name that merely starts with its own and one
        // for another machine, so only an exact choice finds it.
        const QJsonArray assets{
            assetOf(name + QStringLiteral(".zsync"), 2048,
                    files.url(QStringLiteral("/releases/ares.zsync"))),
            assetOf(other, 1234, files.url(QStringLiteral("/releases/other.AppImage"))),
            assetOf(name, QFileInfo(m_appImage).size(),
                    files.url(QStringLiteral("/releases/ares.AppImage")))};
        const QJsonObject release{{"tag_name", tag()}, {"assets", assets}};
        return FakeServer::json(QJsonDocument(release).toJson());
    });
    // A handler rather than a fixed response: the latter would freeze the delay and gate as they
    // are now.
    files.on("GET", QStringLiteral("/releases/ares.zip"),
             [this](const FakeServer::Request&) { return archiveResponse(); });
    files.on("GET", QStringLiteral("/releases/ares.AppImage"),
             [this](const FakeServer::Request&) { return appImageResponse(); });
    files.on("GET", QStringLiteral("/rom/Rivvet64.z64"),
             [this](const FakeServer::Request&) { return romResponse(); });

    store.on("GET", QStringLiteral("/rivvet64"), [this](const FakeServer::Request&) {
        FakeServer::Response page;
        page.status = storePageStatus;
        page.headers = {{"Content-Type", "text/html; charset=utf-8"},
                        {"Set-Cookie", "store_session=s3cr3t; Path=/; HttpOnly"}};
        page.body = storePage(QString::fromLatin1(token));
        return page;
    });
    store.on("POST", QStringLiteral("/rivvet64/file/%1").arg(QLatin1String(uploadId)),
             [this](const FakeServer::Request& request) {
                 // The token must arrive percent-encoded: '+' as %2B, '/' as %2F and '=' as %3D,
                 // because a bare '+' in a form body means a space. The query is checked on
                 // `target`, as route matching ignores it. Other cookies may come along, but the
                 // Referer must equal the page's address exactly.
                 const bool good =
                     request.header("Cookie").contains("store_session=s3cr3t") &&
                     request.header("Referer") ==
                         store.url(QStringLiteral("/rivvet64")).toEncoded() &&
                     request.header("Content-Type") == "application/x-www-form-urlencoded" &&
                     request.body == "csrf_token=tok%2Ben%2F%3D" &&
                     request.target.endsWith("?source=game_download");
                 if (!good) return FakeServer::json(R"({"errors":["invalid request"]})", 403);
                 const QJsonObject link{
                     {"url", files.url(QStringLiteral("/rom/Rivvet64.z64")).toString()}};
                 return FakeServer::json(QJsonDocument(link).toJson());
             });
}

void FakeServices::apply() const {
    ServiceAddresses addresses = ServiceAddresses::defaults();
    // Leaves scheme, host and port without a trailing slash.
    addresses.githubApi = github.url(QString()).adjusted(QUrl::RemovePath);
    addresses.gamePage = store.url(QStringLiteral("/rivvet64"));
    ServiceAddresses::setCurrent(addresses);
}

void FakeServices::buildRelease(int version, double runSeconds, int exitStatus) {
    // A negative time waits at the run gate; 2 gives "sleep 2".
    const QByteArray run =
        runSeconds < 0 ? m_runGate->shellWait() : "sleep " + QByteArray::number(runSeconds) + '\n';
    // Writes one argument per line, the form recordedArguments() reads back, and each run
    // overwrites the last record. The fixed PATH lets the script find its commands whatever
    // environment the program passes on.
    buildRelease(version, "#!/bin/sh\nPATH=/usr/bin:/bin\n"
                          "printf '%s\\n' \"$@\" > '" +
                              m_argsFile.toUtf8() + "'\n" + run + "exit " +
                              QByteArray::number(exitStatus) + '\n');
}

void FakeServices::endEmulator() const {
    m_runGate->end();
}

// Each call makes a new gate. Replies already under way keep the gate they started with, so
// opening the new one does not release them. Holds the AppImage as well as the archive. The
// returned reference should not be used after the next call, which may destroy its gate.
ReplyGate& FakeServices::holdArchive(qint64 at) {
    archiveGate = std::make_shared<ReplyGate>();
    archiveHoldAt = at;
    return *archiveGate;
}

ReplyGate& FakeServices::holdRom(qint64 at) {
    romGate = std::make_shared<ReplyGate>();
    romHoldAt = at;
    return *romGate;
}

void FakeServices::buildRelease(int version, const QByteArray& script) {
    // tag() and appImageAssetName() derive from this, so the lists follow the new files unless
    // tagName overrides the tag.
    m_version = version;
    ReleaseZipOptions options;
    options.script = script;
    makeReleaseZip(m_archive, version, options);
    // Padded with comment lines after the script, so a slow body takes a while, as the real
    // download does.
    QByteArray appImageBytes = script + '\n';
    // Adds 32 lines of 1024 bytes, so 32 KiB. At the 1 KiB chunks of a delayed download, a delay
    // of 100 ms makes the padding alone last about 3.2 seconds.
    for (int line = 0; line < 32; ++line)
        appImageBytes += QByteArray(1023, '#') + '\n';
    QFile appImage(m_appImage);
    if (!appImage.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        appImage.write(appImageBytes) != appImageBytes.size())
        qFatal("FakeServices: cannot write %s", qPrintable(m_appImage));
}

void FakeServices::buildAppImageFrom(const QString& program) {
    // QFile::copy() refuses to overwrite, and the constructor has already put a file here. The
    // version and the archive stay as they were.
    QFile::remove(m_appImage);
    if (!QFile::copy(program, m_appImage))
        qFatal("FakeServices: cannot copy %s", qPrintable(program));
}

QString FakeServices::appImageAssetName() const {
    return QStringLiteral("ares-%1-anylinux-%2.AppImage").arg(tag(), Platform::machineArch());
}

QString FakeServices::tag() const {
    return tagName.isEmpty() ? releaseTag(m_version) : tagName;
}

QStringList FakeServices::recordedArguments() const {
    QFile file(m_argsFile);
    // No record exists until the emulator has run, which reads as an empty list.
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The final line break leaves an empty last piece: "a\nb\n" splits into "a", "b" and "".
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

FakeServer::Response FakeServices::archiveResponse() const {
    FakeServer::Response response;
    response.bodyFile = m_archive;
    if (archiveDelayMs > 0) {
        response.chunkDelayMs = int(archiveDelayMs);
        // Small chunks make the delay apply many times over even in a small file.
        response.chunkSize = 1024;
    }
    response.gate = archiveGate;
    response.holdAt = archiveHoldAt;
    return response;
}

FakeServer::Response FakeServices::appImageResponse() const {
    // Shares the archive's delay, gate and hold offset; only the file differs.
    FakeServer::Response response = archiveResponse();
    response.bodyFile = m_appImage;
    return response;
}

// Overwrites the one ROM file that romResponse() names, so requests made afterwards get the new
// header.
void FakeServices::serveGameWithHeader(const QByteArray& header) {
    makeRom(m_rom, kGoodRomSize, header);
}

FakeServer::Response FakeServices::romResponse() const {
    FakeServer::Response response;
    response.bodyFile = m_rom;
    if (romDelayMs > 0) {
        response.chunkDelayMs = int(romDelayMs);
        response.chunkSize = 64 * 1024;
    }
    response.gate = romGate;
    // Has an effect only while a gate is set, as the connection reads the offset only then.
    response.holdAt = romHoldAt;
    return response;
}
