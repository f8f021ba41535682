/*
 * Hands the names and the version to QCoreApplication's static setters, which work before an
 * application object exists.
 */
#include "platform/AppNames.h"

#include <QCoreApplication>

namespace AppNames {

void set() {
    QCoreApplication::setOrganizationName(QStringLiteral("Cartwheel"));
    QCoreApplication::setApplicationName(QStringLiteral("Cartwheel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CARTWHEEL_VERSION));
}

} // namespace AppNames
