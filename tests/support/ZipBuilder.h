#pragma once

#include <QByteArray>
#include <QString>

struct archive;

// Writes a zip archive entry by entry with libarchive, names taken byte for byte (so hostile
// names such as "../evil" reach the archive unchanged). Errors end up in error().
class ZipBuilder {
public:
    // Stored entries keep file data readable in the archive, so tests can damage it; deflated
    // ones keep large, dull files small.
    enum class Compression { Store, Deflate };
    explicit ZipBuilder(const QString& path, Compression compression = Compression::Store);
    ~ZipBuilder();
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    // `mode` is the full st_mode permission part, e.g. 0755 or 04755.
    ZipBuilder& file(const QByteArray& name, const QByteArray& content, int mode = 0644);
    ZipBuilder& dir(const QByteArray& name, int mode = 0755);
    ZipBuilder& symlink(const QByteArray& name, const QByteArray& target);

    // Finishes the archive; true when every entry was written.
    bool close();
    QString error() const { return m_error; }

private:
    void add(const QByteArray& name, unsigned type, int mode, const QByteArray& content,
             const QByteArray& linkTarget);

    archive* m_archive = nullptr;
    QString m_error;
};
