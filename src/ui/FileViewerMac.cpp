// The Finder selects the item itself.
#include "FileViewer.h"

#include <QProcess>

namespace FileViewer {

void showSelected(const QString& path) {
    QProcess::startDetached(QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), path});
}

} // namespace FileViewer
