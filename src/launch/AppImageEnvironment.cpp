/*
 * Decides whether a program is an AppImage and, if so, builds its environment from a copy of ours;
 * Launcher::launch() sets the result on the process before starting it.
 */
#include "launch/AppImageEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace AppImageEnvironment {

bool isAppImage(const QString& program) {
    if (QFileInfo(program).fileName().endsWith(u".AppImage", Qt::CaseInsensitive)) return true;
    QFile file(program);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(11);
    // Bytes 0 to 3 hold the ELF magic and 8 to 10 the AppImage mark; a shorter file fails the size
    // test. The first literal is split because "\x7fE" would take the E into the hex escape.
    return head.size() == 11 &&
           head.startsWith("\x7f"
                           "ELF") &&
           head.mid(8, 3) == QByteArray("AI\x02", 3);
}

bool fuseUsable(const QString& device) {
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

std::optional<QProcessEnvironment> forProgram(const QString& program, const QString& device) {
    if (!isAppImage(program)) return std::nullopt;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISABLE_AUTO_UPDATES"), QStringLiteral("1"));
    if (!fuseUsable(device))
        env.insert(QStringLiteral("APPIMAGE_EXTRACT_AND_RUN"), QStringLiteral("1"));
    return env;
}

} // namespace AppImageEnvironment
