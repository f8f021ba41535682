// What is installed: the version file, an emulator already on the machine, and the bundle
// inside an unpacked folder.
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/PlatformProfile.h"
#include "platform/ProgramFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace AresInstaller {

std::optional<QString> installedVersion() {
    // The version file is written on a best-effort basis (a full disk may keep it from being
    // written); the copy's own tag says the same and is there whenever the file is not.
    if (const auto recorded = recordedVersion()) return recorded;
    return readTag(Paths::inSupport(Paths::aresName) + u'/' + Paths::keptTagName);
}

std::optional<QString> recordedVersion() {
    return readTag(Paths::inSupport(Paths::versionFileName));
}

std::optional<QString> readTag(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) return std::nullopt;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

QStringList externalCandidates() {
    return PlatformProfile::current().candidates();
}

ExternalSearch searchExternal() {
    return searchExternal(externalCandidates());
}

// Each candidate is read at most once: telling a build without the core means reading all of
// a program of several MB.
ExternalSearch searchExternal(const QStringList& candidates) {
    ExternalSearch found;
    const PlatformProfile& profile = PlatformProfile::current();
    for (const QString& candidate : candidates) {
        if (!QFileInfo::exists(candidate)) continue;
        // What cannot start here (an empty file with the execute bit) is no ares to offer.
        const auto program = profile.programIn(candidate);
        if (program && profile.programCheck && profile.programCheck(*program)) continue;
        if (hasNintendo64Core(candidate)) {
            found.playable = candidate;
            break;
        }
        if (!found.withoutCore) found.withoutCore = candidate;
    }
    return found;
}

std::optional<QString> externalApp() {
    return searchExternal().playable;
}

std::optional<QString> externalApp(const QStringList& candidates) {
    return searchExternal(candidates).playable;
}

std::optional<QString> externalAppWithoutCore() {
    return searchExternal().withoutCore;
}

bool hasNintendo64Core(const QString& app) {
    // Only the core's own classes are named so; the media list's "N3mia5Media10Nintendo64E"
    // is in every build.
    static const QByteArray coreTypeNames = QByteArrayLiteral("N4ares10Nintendo64");
    const QString program = PlatformProfile::current().programIn(app).value_or(app);
    if (!ProgramFormat::isPlainElf(program)) return true;
    // The names are in the symbol strings or the type information, a small part of the file;
    // a program whose sections cannot be told apart is searched whole.
    if (const auto sections = ProgramFormat::elfNameSections(program))
        return ProgramFormat::containsBytesIn(program, *sections, coreTypeNames).value_or(true);
    return ProgramFormat::containsBytes(program, coreTypeNames).value_or(true);
}

namespace {

constexpr int kDeepestLevel = 5;
// Where archives made on macOS keep resource forks as "._" files; ditto folds it away, other
// unpackers may not. A copy of the bundle in there is never the real one.
const QString kMacMetadataFolder = QStringLiteral("__MACOSX");

std::optional<QString> walk(const QString& folder, int level) {
    // No QDir::Hidden: hidden entries are neither returned nor entered.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == kMacMetadataFolder) continue;
        if (entry.fileName() == Paths::appBundleName) return entry.absoluteFilePath();
        if (level < kDeepestLevel && entry.isDir() && !entry.isSymLink()) {
            if (auto found = walk(entry.absoluteFilePath(), level + 1)) return found;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> findApp(const QString& folder) {
    if (!QFileInfo::exists(folder)) return std::nullopt;
    return walk(folder, 1);
}

std::optional<QString> installedApp() {
    return PlatformProfile::current().copy.appIn(Paths::inSupport(Paths::aresName));
}

std::optional<FileIdentity> programOf(const QString& app) {
    const auto program = PlatformProfile::current().programIn(app);
    if (!program) return std::nullopt;
    return FileIdentity::of(*program);
}

std::optional<FileIdentity> installedProgram() {
    const auto app = installedApp();
    if (!app) return std::nullopt;
    return programOf(*app);
}

} // namespace AresInstaller
