/*
 * The constructor saves PATH, fills a temporary folder with one link per program name and points
 * PATH at it; the destructor puts the saved bytes back.
 */
#include "PathWithoutAres.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

PathWithoutAres::PathWithoutAres() : m_savedPath(qgetenv("PATH")) {
    if (!m_dir.isValid()) qFatal("PathWithoutAres: cannot create a temporary folder");
    // Seeding the set with the name makes the loop below pass over `ares` as if an earlier folder
    // had already supplied it.
    QSet<QString> linked{QStringLiteral("ares")};
    const QStringList folders = QString::fromLocal8Bit(m_savedPath).split(u':', Qt::SkipEmptyParts);
    // Earlier PATH entries win, as they would in a lookup.
    for (const QString& folder : folders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Executable);
        for (const QFileInfo& entry : entries) {
            if (linked.contains(entry.fileName())) continue;
            linked.insert(entry.fileName());
            QFile::link(entry.absoluteFilePath(), m_dir.filePath(entry.fileName()));
        }
    }
    qputenv("PATH", m_dir.path().toLocal8Bit());
}

PathWithoutAres::~PathWithoutAres() {
    qputenv("PATH", m_savedPath);
}
