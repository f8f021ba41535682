#pragma once

#include <QString>
#include <cerrno>
#include <cstring>

// What the start itself says, before the command line or the window has taken over.
namespace EntryTexts {

// The window's program, which `cartwheel` becomes to open the window, could not take over.
inline QString windowProgramFailed(const QString& program, int error) {
    if (error == ENOENT)
        return QStringLiteral("Cartwheel cannot open its window because %1 is missing; "
                              "reinstalling Cartwheel brings it back.")
            .arg(program);
    return QStringLiteral("Cartwheel cannot open its window because %1 could not be started (%2).")
        .arg(program, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace EntryTexts
