/*
 * Runs the checks that are set, so content() sees only a file that passed the others.
 */
#include "net/FileExpectation.h"

void FileExpectation::verify(const QString& path, qint64 bytes, const QString& sha256) const {
    if (size && bytes != size->bytes) throw size->wrong(bytes);
    if (digest && sha256.compare(digest->sha256, Qt::CaseInsensitive) != 0)
        throw digest->mismatch();
    if (content) content(path);
}
