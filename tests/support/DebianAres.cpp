/*
 * Asks dpkg for the version of the ares package and accepts just two exact version strings,
 * provided the program file is executable; a failed or late query counts as no.
 */
#include "DebianAres.h"

#include "Patience.h"

#include <QFileInfo>
#include <QProcess>

namespace DebianAres {

bool isInstalledWithoutCore() {
    if (!QFileInfo(program).isExecutable()) return false;
    QProcess query;
    query.start(QStringLiteral("/usr/bin/dpkg-query"),
                {QStringLiteral("-W"), QStringLiteral("-f=${Version}"), QStringLiteral("ares")});
    if (!query.waitForFinished(patienceMs()) || query.exitCode() != 0) return false;
    const QByteArray version = query.readAllStandardOutput();
    return version == "126-2" || version == "126-3";
}

} // namespace DebianAres
