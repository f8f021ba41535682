#include "Extract.h"

#include "EntryRules.h"

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Extract {
namespace {

constexpr int kWriteFlags =
    ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
    ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS | ARCHIVE_EXTRACT_SECURE_SYMLINKS;

struct Failure {
    std::string message;
};

// Entry names end up in the app's error details: keep control characters out of them.
std::string printable(const std::string& name) {
    std::string out = "\"";
    for (unsigned char c : name)
        out += (c < 0x20 || c == 0x7f) ? '?' : char(c);
    return out + "\"";
}

// libarchive's own text plus the system's reason, so a full disk reads "No space left on
// device" (write_data_block says only "Write failed").
std::string reason(archive* a, bool systemErrno) {
    std::string text;
    if (const char* s = archive_error_string(a); s && *s) text = s;
    const int err = archive_errno(a);
    if (systemErrno && err > 0) {
        const std::string system = std::strerror(err);
        if (text.find(system) == std::string::npos) text += text.empty() ? system : ": " + system;
    }
    return text.empty() ? "unknown error" : text;
}

[[noreturn]] void fail(const std::string& message) {
    throw Failure{message};
}

class Extractor {
public:
    explicit Extractor(const Limits& limits)
        : m_limits(limits), m_reader(archive_read_new()), m_writer(archive_write_disk_new()) {
        archive_read_support_format_zip(m_reader);
        archive_write_disk_set_options(m_writer, kWriteFlags);
    }
    ~Extractor() {
        archive_read_free(m_reader);
        // Frees the file descriptor before the partial file goes.
        archive_write_free(m_writer);
        if (!m_partialFile.empty()) ::unlink(m_partialFile.c_str());
    }
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    void open(const char* archive) {
        if (archive_read_open_filename(m_reader, archive, 64 * 1024) != ARCHIVE_OK)
            fail("cannot open the archive: " + reason(m_reader, true));
        struct stat st;
        if (::stat(archive, &st) == 0) m_archiveSize = st.st_size;
    }

    void extractAll() {
        for (;;) {
            archive_entry* entry = nullptr;
            const int r = archive_read_next_header(m_reader, &entry);
            if (r == ARCHIVE_EOF) break;
            if (r < ARCHIVE_OK) fail("cannot read the archive: " + reason(m_reader, false));
            extractEntry(entry);
        }
        // Folder permissions and times are applied here, after their contents.
        if (archive_write_close(m_writer) < ARCHIVE_OK)
            fail("cannot finish unpacking: " + reason(m_writer, true));
    }

private:
    void extractEntry(archive_entry* entry) {
        const char* rawName = archive_entry_pathname(entry);
        if (!rawName) fail("an entry name cannot be read");
        const std::string name = rawName;
        check(name, EntryRules::checkPath(name));
        // Left unread: the next header skips its data.
        if (EntryRules::isMacMetadata(name)) return;
        if (archive_entry_hardlink(entry)) check(name, "hard links are not allowed");

        const auto type = archive_entry_filetype(entry);
        if (type == AE_IFLNK) {
            const char* target = archive_entry_symlink(entry);
            check(name, EntryRules::checkSymlink(name, target ? target : ""));
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            check(name, "device files, pipes and sockets are not allowed");
        }
        // No setuid, setgid or sticky bits from a downloaded archive. Folders stay open to
        // their owner, or the app could never delete an old copy again.
        mode_t perm = archive_entry_perm(entry) & 0777;
        if (type == AE_IFDIR) perm |= 0700;
        archive_entry_set_perm(entry, perm);

        refuseLinkedParents(name);
        if (archive_write_header(m_writer, entry) < ARCHIVE_OK)
            fail("cannot create " + printable(name) + ": " + reason(m_writer, true));
        if (type == AE_IFREG) m_partialFile = name;
        if (type == AE_IFREG) copyData(name);
        if (archive_write_finish_entry(m_writer) < ARCHIVE_OK)
            fail("cannot write " + printable(name) + ": " + reason(m_writer, true));
        m_partialFile.clear();
    }

    void copyData(const std::string& name) {
        for (;;) {
            const void* buffer = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = archive_read_data_block(m_reader, &buffer, &size, &offset);
            if (r == ARCHIVE_EOF) return;
            // A bad checksum is only a warning to libarchive; the file is damaged all the same.
            if (r < ARCHIVE_OK)
                fail("cannot read " + printable(name) + ": " + reason(m_reader, false));
            allowWrite(size);
            // A full disk comes back as ARCHIVE_WARN with errno ENOSPC.
            if (archive_write_data_block(m_writer, buffer, size, offset) < ARCHIVE_OK)
                fail("cannot write " + printable(name) + ": " + reason(m_writer, true));
        }
    }

    // Stops before the total written would pass a limit.
    void allowWrite(size_t size) {
        m_written += (long long)size;
        if (m_written > m_limits.totalBytes)
            fail("the archive unpacks to more than " + std::to_string(m_limits.totalBytes) +
                 " bytes");
        if (m_written > m_limits.ratioFrom && m_written > m_limits.ratio * m_archiveSize)
            fail("the archive unpacks to more than " + std::to_string(m_limits.ratio) +
                 " times its own size");
    }

    // Nothing is written through a symbolic link, whatever libarchive's own check lets by:
    // every folder on the way to an entry must be a real folder.
    static void refuseLinkedParents(const std::string& name) {
        for (size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            const std::string parent = name.substr(0, slash);
            struct stat st;
            if (!parent.empty() && ::lstat(parent.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                check(name, "it lies behind a symbolic link");
        }
    }

    static void check(const std::string& name, const std::string& problem) {
        if (!problem.empty()) fail("refusing " + printable(name) + ": " + problem);
    }

    Limits m_limits;
    archive* m_reader;
    archive* m_writer;
    std::string m_partialFile;
    long long m_archiveSize = 0;
    long long m_written = 0;
};

} // namespace

std::string run(const char* archive, const char* destination, const Limits& limits) {
    try {
        Extractor extractor(limits);
        // Opened before the chdir, so a relative archive path still means what the caller meant.
        extractor.open(archive);

        std::error_code ec;
        std::filesystem::create_directories(destination, ec);
        if (ec) fail("cannot create the destination: " + ec.message());
        // Entry paths are relative to the working folder; the real path keeps the symlink
        // checks honest when the destination is reached through a link.
        const auto target = std::filesystem::canonical(destination, ec);
        if (ec) fail("cannot resolve the destination: " + ec.message());
        if (::chdir(target.c_str()) != 0)
            fail("cannot enter the destination: " + std::string(std::strerror(errno)));

        extractor.extractAll();
        return {};
    } catch (const Failure& failure) {
        return failure.message;
    }
}

} // namespace Extract
