// The Finder selects the item itself.
#include "FileViewer.h"

#include <QProcess>

namespace FileViewer {

void showSelected(const QString& path, std::function<void()> failed) {
    if (!QProcess::startDetached(QStringLiteral("/usr/bin/open"), {QStringLiteral("-R"), path}))
        failed();
}

} // namespace FileViewer
