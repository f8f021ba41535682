/*
 * Turns folders into sorted lists of text that two calls can compare directly. contentsOf() builds
 * on treeOf(), reading the kind of each entry back from its text form, so the two must agree on
 * that form. Sorting matters because the directory iterator promises no order.
 */
#include "DiskState.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <filesystem>

namespace {
// System is needed for links whose target does not exist; Qt leaves them out otherwise.
constexpr auto kAll = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

QString linkTarget(const QString& path) {
    // With an error code, a link that cannot be read gives an empty target instead of throwing.
    std::error_code ec;
    return QString::fromStdString(std::filesystem::read_symlink(path.toStdString(), ec).string());
}
} // namespace

QStringList entryNames(const QString& folder) {
    QStringList names = QDir(folder).entryList(kAll);
    names.sort();
    return names;
}

QStringList treeOf(const QString& folder) {
    const QDir root(folder);
    QStringList entries;
    QDirIterator it(folder, kAll, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = root.relativeFilePath(info.filePath());
        // The link test comes first because isDir() follows links and would list a link to a
        // folder as "name/".
        if (info.isSymLink())
            entries << relative + QStringLiteral(" -> ") + linkTarget(info.filePath());
        else if (info.isDir())
            entries << relative + u'/';
        else
            entries << relative;
    }
    entries.sort();
    return entries;
}

QStringList contentsOf(const QString& folder) {
    QStringList entries;
    for (const QString& entry : treeOf(folder)) {
        const QString path = folder + u'/' + entry;
        const QFileInfo info(path);
        // An entry such as "a -> b" names no regular file, so links and folders keep their
        // treeOf() text.
        if (info.isSymLink() || !info.isFile()) {
            entries << entry;
            continue;
        }
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
        entries << QStringLiteral("%1 %2 %3")
                       .arg(entry, QString::number(info.size()),
                            QString::fromLatin1(hash.result().toHex()));
    }
    return entries;
}

bool writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write also counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
