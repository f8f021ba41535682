/*
 * Gives Qt callers the functions of HelperLaunch, with encoded and decoded translating paths to
 * the file system's bytes and back. Only takeNameOf does work of its own, and only on Linux.
 */
#include "platform/HelperProgram.h"

#include "platform/HelperLaunch.h"

#include <QFile>
#include <QFileInfo>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace HelperProgram {

namespace {

std::string encoded(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString decoded(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

QString pathFor(const QString& programFolder, const QString& name) {
    return decoded(HelperLaunch::pathFor(encoded(programFolder), encoded(name)));
}

QString runningProgramFolder() {
    return decoded(HelperLaunch::runningProgramFolder());
}

int become(const QString& program, char** argv) {
    return HelperLaunch::become(encoded(program), argv);
}

void takeNameOf(const char* argv0) {
#ifdef __linux__
    if (!argv0 || !*argv0) return;
    // The system keeps the first 15 bytes.
    const QByteArray name = QFile::encodeName(QFileInfo(QFile::decodeName(argv0)).fileName());
    // "/usr/bin/cartwheel" gives "cartwheel"; a path ending in a slash has no file name and
    // changes nothing. The call names the calling thread, so it must come from the main one to
    // name the process.
    if (!name.isEmpty()) ::prctl(PR_SET_NAME, name.constData(), 0, 0, 0);
#else
    (void)argv0;
#endif
}

} // namespace HelperProgram
