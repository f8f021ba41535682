// The macOS copy: the unpacked release archive with "ares.app" somewhere inside.
#include "errors/AppError.h"
#include "install/AresInstaller.h"
#include "install/CopyLayout.h"

namespace MacCopy {

QCoro::Task<void> prepare(QString archive, QString fresh) {
    co_await AresInstaller::unzip(archive, fresh);
    if (!AresInstaller::findApp(fresh))
        throw AppError(
            QStringLiteral("The Ares download did not contain ares.app. Please try again."));
}

std::optional<QString> appIn(const QString& folder) {
    return AresInstaller::findApp(folder);
}

} // namespace MacCopy
