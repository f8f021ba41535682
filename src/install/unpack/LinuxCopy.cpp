// The Linux copy: one AppImage, started directly.
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "install/PlatformProfile.h"
#include "install/unpack/CopyLayout.h"
#include "launch/Launcher.h"
#include "platform/PlatformError.h"
#include "platform/ProgramFormat.h"

#include <QFileInfo>
#include <filesystem>

namespace LinuxCopy {

namespace fs = std::filesystem;

// Moves the download instead of copying it, so after a success nothing is left at its old path.
QCoro::Task<void> prepare(QString download, QString fresh) {
    const QString target = fresh + u'/' + Paths::appImageName;
    std::error_code ec;
    // The work folder lies in the support folder too: a rename, no copy.
    fs::rename(fs::path(download.toStdString()), fs::path(target.toStdString()), ec);
    if (ec) throw PlatformError::fromFileSystem(ec, target, PlatformError::FileAction::Write);
    // Replace sets exactly these bits, whatever mode the download was written with; without the
    // execute bits appIn() would pass over the file.
    fs::permissions(fs::path(target.toStdString()),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace, ec);
    if (ec) throw PlatformError::fromFileSystem(ec, target, PlatformError::FileAction::Write);
    // Nothing is awaited here, so this statement is what makes the function a coroutine; the
    // throws above reach the caller when it awaits the task.
    co_return;
}

std::optional<QString> refusal(const QString& fresh) {
    const auto found = ProgramFormat::whyNotHere(fresh + u'/' + Paths::appImageName);
    if (!found) return std::nullopt;
    return QStringLiteral("The downloaded file is %1.").arg(*found);
}

// Prefers the AppImage and falls back to a bundle, also when an AppImage is there but is not
// executable or is built for another machine.
std::optional<QString> appIn(const QString& folder) {
    const QString appImage = folder + u'/' + Paths::appImageName;
    const QFileInfo info(appImage);
    if (info.isFile() && info.isExecutable() && ProgramFormat::runsHere(appImage)) return appImage;

    const auto bundle = AresInstaller::findApp(folder);
    if (!bundle) return std::nullopt;
    const auto program = PlatformProfile::of(PlatformFlavor::Linux).programIn(*bundle);
    if (!program || !ProgramFormat::runsHere(*program)) return std::nullopt;
    // The bundle itself is returned, not the program checked above; Launcher::executable() looks
    // the program up again at launch.
    return bundle;
}

} // namespace LinuxCopy
