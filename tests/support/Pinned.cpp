#include "Pinned.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool chattr(const QString& flag, const QString& path) {
    QProcess process;
    process.setProgram(QStringLiteral("chattr"));
    process.setArguments({flag, path});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QByteArray parentOf(const QString& path) {
    return QFile::encodeName(QFileInfo(path).absolutePath());
}

} // namespace

Pinned::Pinned(QString path) : m_path(std::move(path)) {
    if (::geteuid() == 0) {
        m_immutable = chattr(QStringLiteral("+i"), m_path);
        m_holds = m_immutable;
        return;
    }
    const QByteArray parent = parentOf(m_path);
    m_holds = ::chmod(parent.constData(), 0555) == 0 && ::access(parent.constData(), W_OK) != 0;
}

Pinned::~Pinned() {
    if (m_immutable)
        chattr(QStringLiteral("-i"), m_path);
    else if (::geteuid() != 0)
        ::chmod(parentOf(m_path).constData(), 0755);
}
