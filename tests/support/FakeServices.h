#pragma once

#include "FakeServer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The outside world of a first run, on 127.0.0.1: the GitHub releases endpoint, a file host
// for the emulator archive and the game, and the store's page and link endpoint. The store
// sets a cookie on its page and hands out the link only to a request that brings it back with
// the right token, Referer and content type, as the real store does.
class FakeServices {
public:
    // `folder` holds the generated archive, ROM and the fake emulator's argument record.
    explicit FakeServices(const QString& folder);

    // Points the program's service addresses at these servers.
    void apply() const;

    // The release archive's emulator records its arguments, sleeps, then exits.
    void buildRelease(int version = 146, double runSeconds = 3.2, int exitStatus = 0);
    // The same with any program script as the emulator.
    void buildRelease(int version, const QByteArray& script);
    QString tag() const;
    QStringList recordedArguments() const;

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
    FakeServer::Response romResponse() const;
    qint64 archiveDelayMs = 0; // slow body, to cancel during the download
    qint64 romDelayMs = 0;
    int storePageStatus = 200;

private:
    QString m_folder;
    QString m_archive;
    QString m_rom;
    QString m_argsFile;
    int m_version = 0;
};
