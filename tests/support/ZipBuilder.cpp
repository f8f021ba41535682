/*
 * Wraps a libarchive zip writer whose entries go to disk in the order of the calls. The three
 * public entry methods funnel into add(), which records the first error in m_error and turns later
 * additions into no-ops. That lets callers chain entries freely and check only the result of
 * close().
 */
#include "ZipBuilder.h"

#include <archive.h>
#include <archive_entry.h>

ZipBuilder::ZipBuilder(const QString& path, Compression compression)
    : m_archive(archive_write_new()) {
    archive_write_set_format_zip(m_archive);
    archive_write_set_option(m_archive, "zip", "compression",
                             compression == Compression::Store ? "store" : "deflate");
    if (archive_write_open_filename(m_archive, path.toLocal8Bit().constData()) != ARCHIVE_OK)
        m_error = QString::fromUtf8(archive_error_string(m_archive));
}

ZipBuilder::~ZipBuilder() {
    close();
}

ZipBuilder& ZipBuilder::file(const QByteArray& name, const QByteArray& content, int mode) {
    add(name, AE_IFREG, mode, content, {});
    return *this;
}

ZipBuilder& ZipBuilder::dir(const QByteArray& name, int mode) {
    add(name, AE_IFDIR, mode, {}, {});
    return *this;
}

ZipBuilder& ZipBuilder::symlink(const QByteArray& name, const QByteArray& target) {
    add(name, AE_IFLNK, 0755, {}, target);
    return *this;
}

void ZipBuilder::add(const QByteArray& name, unsigned type, int mode, const QByteArray& content,
                     const QByteArray& linkTarget) {
    if (!m_archive || !m_error.isEmpty()) return;
    archive_entry* entry = archive_entry_new();
    archive_entry_copy_pathname(entry, name.constData());
    archive_entry_set_filetype(entry, type);
    archive_entry_set_perm(entry, mode);
    archive_entry_set_mtime(entry, 1700000000, 0);
    if (type == AE_IFLNK) archive_entry_copy_symlink(entry, linkTarget.constData());
    if (type == AE_IFREG) archive_entry_set_size(entry, content.size());
    // Anything but ARCHIVE_OK, a mere warning included, counts as a failed entry. The size had to
    // be set before this call because the header records it.
    bool ok = archive_write_header(m_archive, entry) == ARCHIVE_OK;
    // A short write returns fewer bytes than asked for and is treated as an error too.
    if (ok && !content.isEmpty())
        ok = archive_write_data(m_archive, content.constData(), size_t(content.size())) ==
             content.size();
    if (!ok)
        m_error = QStringLiteral("%1: %2").arg(QString::fromUtf8(name),
                                               QString::fromUtf8(archive_error_string(m_archive)));
    archive_entry_free(entry);
}

// Clearing the pointer makes a second call harmless, so the destructor can call this after an
// explicit close. An earlier entry error is kept over one from closing.
bool ZipBuilder::close() {
    if (!m_archive) return m_error.isEmpty();
    if (archive_write_close(m_archive) != ARCHIVE_OK && m_error.isEmpty())
        m_error = QString::fromUtf8(archive_error_string(m_archive));
    archive_write_free(m_archive);
    m_archive = nullptr;
    return m_error.isEmpty();
}
