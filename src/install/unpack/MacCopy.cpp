// The macOS copy: the unpacked release archive with "ares.app" somewhere inside.
#include "errors/AppError.h"
#include "install/AresInstaller.h"
#include "install/PlatformProfile.h"
#include "install/unpack/CopyLayout.h"
#include "launch/Launcher.h"

#include <QDir>
#include <QFileInfo>

namespace MacCopy {

QCoro::Task<void> prepare(QString archive, QString fresh) {
    co_await AresInstaller::unzip(archive, fresh);
    // An unpack that succeeded can still have produced no bundle, so the result is searched before
    // the copy counts as prepared.
    if (!AresInstaller::findApp(fresh))
        throw AppError(
            QStringLiteral("The Ares download did not contain ares.app. Please try again."));
}

std::optional<QString> refusal(const QString& fresh) {
    const auto bundle = AresInstaller::findApp(fresh);
    if (!bundle) return QStringLiteral("The download holds no ares.app.");
    // The profile alone decides whether the copy is accepted; the lines after this only work out
    // which sentence describes the failure.
    if (PlatformProfile::of(PlatformFlavor::Mac).programIn(*bundle)) return std::nullopt;
    const QString program = Launcher::bundleProgram(*bundle);
    // Relative to the bundle, so the message shows "Contents/MacOS/ares" rather than a path in the
    // work folder.
    const QString inBundle = QDir(*bundle).relativeFilePath(program);
    if (!QFileInfo::exists(program))
        return QStringLiteral("The downloaded ares.app has no program at %1.").arg(inBundle);
    return QStringLiteral("The downloaded ares.app has %1, but it is not an executable file.")
        .arg(inBundle);
}

// Looks for the bundle only; whether its program is there and executable is for refusal() to tell.
std::optional<QString> appIn(const QString& folder) {
    return AresInstaller::findApp(folder);
}

} // namespace MacCopy
