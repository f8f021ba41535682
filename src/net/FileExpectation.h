#pragma once

#include "errors/AppError.h"

#include <QString>
#include <functional>
#include <optional>

// What a downloaded file must be. FileDownloader checks it while the file is still its part
// file, so a file that fails never takes the destination's place. Each check carries the error
// its caller throws when it fails: the wording stays with the caller.
struct FileExpectation {
    // The most bytes the whole file may have. The download stops the moment the body passes
    // it, and an answer whose announced length is already larger is refused before a byte is
    // written; either way it fails with `tooLarge(bytes received or announced)`.
    struct SizeLimit {
        qint64 maxBytes = 0;
        std::function<AppError(qint64 bytes)> tooLarge;
    };
    // Exactly `bytes` bytes, or it fails with `wrong(bytes received)`.
    struct Size {
        qint64 bytes = 0;
        std::function<AppError(qint64 got)> wrong;
    };
    // This SHA-256 in hex, in either letter case, or it fails with `mismatch()`.
    struct Digest {
        QString sha256;
        std::function<AppError()> mismatch;
    };

    std::optional<SizeLimit> limit = std::nullopt;
    std::optional<Size> size = std::nullopt;
    std::optional<Digest> digest = std::nullopt;
    // The file's SHA-256 without a value to compare it with: computed all the same, for the
    // caller to read (FileDownloader::sha256()).
    bool sha256Wanted = false;
    // Whatever else the complete file at the given path must be; throws to refuse it.
    std::function<void(const QString& path)> content = {};

    // Whether the file's SHA-256 must be computed as it arrives: for `digest` or `sha256Wanted`.
    bool wantsSha256() const { return digest || sha256Wanted; }

    // Throws the error of the first check the complete file fails: its size, its digest, then
    // its content. `sha256` is the file's digest, needed only when one is expected.
    void verify(const QString& path, qint64 bytes, const QString& sha256) const;
};
