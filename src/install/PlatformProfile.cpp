/*
 * Fills one table of values and functions per platform and hands it out by reference, so shared
 * install code can follow the table instead of asking which system it is on. The small functions
 * at the top are reached through pointers in those tables. The ways to get a table all end in of()
 * and differ only in the flavor they pass.
 */
#include "install/PlatformProfile.h"

#include "install/AresInstaller.h"
#include "install/LinuxCandidates.h"
#include "install/Paths.h"
#include "install/release/ReleaseTag.h"
#include "launch/Launcher.h"
#include "platform/ProgramFormat.h"
#include "platform/ServiceAddresses.h"

#include <QCoreApplication>
#include <QDir>

namespace {

bool macAsset(const QString& name, const QString&) {
    // A "dSYMs" archive can carry the same prefix and suffix, so only the last test keeps it out.
    return name.startsWith(u"ares-macos") && name.endsWith(u".zip") && !name.contains(u"dSYMs");
}

// The ".zsync" files beside each AppImage end differently and never match.
bool linuxAsset(const QString& name, const QString& arch) {
    // For "x86_64" the name must end in "-x86_64.AppImage". An empty arch would leave the suffix
    // "-.AppImage", so it is refused first.
    return !arch.isEmpty() && name.endsWith(u'-' + arch + QStringLiteral(".AppImage"));
}

QString macNoDownload(const QString& tag, const QString&) {
    return QStringLiteral("The latest Ares release (%1) has no macOS download.")
        .arg(ReleaseTag::asIs(tag));
}

QString linuxNoDownload(const QString& tag, const QString& arch) {
    // One arg() call fills both places, so a "%2" inside the tag is not taken for a placeholder.
    return QStringLiteral("The latest Ares release (%1) has no download for this computer "
                          "(Linux %2).")
        .arg(ReleaseTag::shortened(tag), arch);
}

QStringList macCandidates() {
    return {QStringLiteral("/Applications/ares.app"),
            QDir::homePath() + QStringLiteral("/Applications/ares.app")};
}

QStringList linuxCandidates() {
    return LinuxCandidates::list();
}

QString macUnpacker() {
    return QStringLiteral("/usr/bin/ditto");
}

QString ownUnpacker() {
    return AresInstaller::unzipProgramFor(QCoreApplication::applicationDirPath());
}

} // namespace

std::optional<QString> PlatformProfile::programIn(const QString& app) const {
    return Launcher::executable(app, startsPlainPrograms);
}

const PlatformProfile& PlatformProfile::of(PlatformFlavor flavor) {
    // Both tables are built on the first call and live until the program ends, so the reference
    // stays valid. Values meet their fields by position and must follow the order in
    // PlatformProfile.
    static const PlatformProfile mac{
        PlatformFlavor::Mac,
        &ReleaseSource::mac,
        &macAsset,
        &macNoDownload,
        &ReleaseTag::asIs,
        {Paths::archiveFileName, &MacCopy::prepare, &MacCopy::refusal, &MacCopy::appIn, false,
         QStringLiteral("Ares was unpacked but ares.app could not be found.")},
        &macCandidates,
        false,
        nullptr,
        &macUnpacker};
    // The service addresses are asked for at each releaseSource() call, not when this table is
    // built.
    static const PlatformProfile linux_{
        PlatformFlavor::Linux,
        [] {
            return ReleaseSource::forLinux(ServiceAddresses::current().linuxReleases,
                                           Platform::machineArch());
        },
        &linuxAsset,
        &linuxNoDownload,
        &ReleaseTag::shortened,
        {Paths::appImageName, &LinuxCopy::prepare, &LinuxCopy::refusal, &LinuxCopy::appIn, true,
         QStringLiteral("Ares was installed but ares.AppImage could not be found.")},
        &linuxCandidates,
        true,
        &ProgramFormat::whyNotHere,
        &ownUnpacker};
    return flavor == PlatformFlavor::Mac ? mac : linux_;
}

const PlatformProfile& PlatformProfile::current() {
    return of(Platform::flavor());
}

const PlatformProfile& PlatformProfile::built() {
    return of(Platform::buildFlavor);
}
