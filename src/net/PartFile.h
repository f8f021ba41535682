#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// A download's body on its way to disk: a new file beside the destination that replaces the
// destination only on commit() and is removed in every other case. Failures throw
// PlatformError naming the destination, which is what the player knows about.
class PartFile {
public:
    explicit PartFile(QString destination);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    void open();
    // Takes over `kept`, whose first `bytes` bytes are an earlier start of the same body, and
    // writes on after them. False (and nothing taken) when `kept` cannot be used; open() then.
    bool openContinuing(const QString& kept, qint64 bytes);
    // Drops everything written so far: the body starts again from its first byte.
    void restart();
    void write(const char* data, qint64 size);
    // Closes the file: everything written is on its volume, to be read or checked at path().
    // Writing ends here.
    void close();
    // Closes the file and moves it, as it is, to `path` instead of removing it.
    void keepAs(const QString& path);
    // Closes the file, removes an existing destination, then moves this file into its place.
    void commit();

    // zlib's CRC-32 of the first `bytes` bytes written, read back from the file; none when it
    // cannot be read or holds fewer.
    std::optional<quint32> crc32Of(qint64 bytes) const;

    // Bytes that can still be written on the file's volume; the largest number when unknown.
    qint64 freeSpace() const;

    const QString& path() const { return m_path; }

private:
    [[noreturn]] void fail(int err) const;

    QString m_destination;
    QString m_path;
    int m_fd = -1;
    bool m_committed = false;
};
