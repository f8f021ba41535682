#pragma once

#include "FakeServer.h"
#include "ReplyGate.h"
#include "RunGate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// The outside world of a first run, on 127.0.0.1: the GitHub releases endpoints (the macOS
// archive from the emulator's own repository, the Linux AppImage from the default community
// repository), a file host for the emulator downloads and the game, and the store's page and
// link endpoint. The store
// sets a cookie on its page and hands out the link only to a request that brings it back with
// the right token, Referer and content type, as the real store does.
class FakeServices {
public:
    // `folder` holds the generated archive, ROM and the fake emulator's argument record.
    explicit FakeServices(const QString& folder);

    // Points the program's service addresses at these servers.
    void apply() const;

    // The release's emulator (ares.app's program in the archive, and the AppImage, both the
    // same script) records its arguments, runs `runSeconds` (by default until endEmulator()),
    // then exits.
    static constexpr double kUntilEnded = -1;
    void buildRelease(int version = 146, double runSeconds = kUntilEnded, int exitStatus = 0);
    // Ends the run of the release's emulator that waits now, or else the next one.
    void endEmulator() const;
    // The same with any program script as the emulator.
    void buildRelease(int version, const QByteArray& script);
    // The same with a copy of any program file as the AppImage (the archive keeps a script).
    void buildAppImageFrom(const QString& program);
    // The AppImage asset for this machine, "ares-v{n}-anylinux-{uname -m}.AppImage".
    QString appImageAssetName() const;
    QString appImageFile() const { return m_appImage; }
    QString tag() const;
    QStringList recordedArguments() const;
    // The game file the store serves from now on: a good ROM with this cartridge header (the
    // real game's by default).
    void serveGameWithHeader(const QByteArray& header);

    // Requests that reached each service.
    int githubRequests() const { return int(github.requests().size()); }
    int storeRequests() const { return int(store.requests().size()); }

    FakeServer github;
    FakeServer files;
    FakeServer store;

    static constexpr const char* token = "tok+en/=";
    static constexpr const char* uploadId = "4242";

    // Knobs for the emulator archive and the game file responses.
    FakeServer::Response archiveResponse() const;
    FakeServer::Response appImageResponse() const;
    FakeServer::Response romResponse() const;
    qint64 archiveDelayMs = 0; // slow body, for the demo to watch
    qint64 romDelayMs = 0;
    // When set, the emulator downloads (archive and AppImage) and the game file hold at their
    // gate until the test opens it: after the first KiB of the body by default.
    std::shared_ptr<ReplyGate> archiveGate;
    std::shared_ptr<ReplyGate> romGate;
    qint64 archiveHoldAt = 1024;
    qint64 romHoldAt = 64 * 1024;
    // Sets a shut gate for the next downloads and returns it.
    ReplyGate& holdArchive(qint64 at = 1024);
    ReplyGate& holdRom(qint64 at = 64 * 1024);
    int storePageStatus = 200;
    // The release's tag when set; otherwise "v{version}".
    QString tagName;

private:
    QString m_folder;
    QString m_archive;
    QString m_appImage;
    QString m_rom;
    QString m_argsFile;
    int m_version = 0;
    std::unique_ptr<RunGate> m_runGate;
};
