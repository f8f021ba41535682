#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

class FakeServer;

// The newest release as a fake GitHub API describes it, for tests that serve their own answers
// to the release lookup:
//
//   serveGithubApiFrom(server);
//   server.on("GET", kMacReleaseListPath,
//             FakeServer::json(releaseListJson("v140", {releaseAssetJson("ares-macos.zip")})));

// Where the API answers with the newest release: of the emulator for macOS, and of the Linux
// builds' default repository.
// Inline, so that a constant of a test program made from them is made after them.
inline const QString kMacReleaseListPath =
    QStringLiteral("/repos/ares-emulator/ares/releases/latest");
inline const QString kLinuxReleaseListPath =
    QStringLiteral("/repos/pkgforge-dev/ares-emu-appimage/releases/latest");

// One asset of the list, named `name`, `size` as written into the JSON (any JSON value, so a
// test can write a wrong one), downloaded from `host` at "/{name}"; `extra` is appended inside
// the object (",\"digest\":...").
QByteArray releaseAssetJson(const QByteArray& name, const QByteArray& size = "1000",
                            const QByteArray& extra = {},
                            const QUrl& host = QUrl(QStringLiteral("https://files.example")));

// The release list: `tag`, not a draft, and `assets` (releaseAssetJson's) in that order.
QByteArray releaseListJson(const QByteArray& tag, const QList<QByteArray>& assets);

// Points the GitHub API at `server`, and every other service address at its default.
void serveGithubApiFrom(const FakeServer& server);
