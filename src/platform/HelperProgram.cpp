#include "platform/HelperProgram.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace HelperProgram {

QString pathFor(const QString& programFolder, const QString& name) {
    const QString installed = QDir::cleanPath(
        programFolder + u'/' + QStringLiteral(CARTWHEEL_HELPERS_FROM_BIN) + u'/' + name);
    if (QFileInfo(installed).isExecutable()) return installed;
    return programFolder + u'/' + name;
}

QString runningProgramFolder() {
#ifdef __linux__
    const QString file = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
#else
    return {};
#endif
}

int become(const QString& program, char** argv) {
    ::execv(QFile::encodeName(program).constData(), argv);
    return errno;
}

void takeNameOf(const char* argv0) {
#ifdef __linux__
    if (!argv0 || !*argv0) return;
    // The system keeps the first 15 bytes.
    const QByteArray name = QFile::encodeName(QFileInfo(QFile::decodeName(argv0)).fileName());
    if (!name.isEmpty()) ::prctl(PR_SET_NAME, name.constData(), 0, 0, 0);
#else
    (void)argv0;
#endif
}

} // namespace HelperProgram
