#pragma once

#include <QtGlobal>
#include <chrono>

// Bounds every reply is held to, whatever its request's own limit.
namespace ReplyLimits {

// An error answer's body is never used: it is read past for at most this many bytes, and for
// at most errorBodyTime() after its headers, and then the request ends with the answer's status.
constexpr qint64 errorBodyBytes = 64 * 1024;
std::chrono::milliseconds errorBodyTime();

// A reply read into memory (the release list, the store page, the link) ends as timed out
// after this long in all, redirects included, however steadily it trickles.
std::chrono::milliseconds inMemoryTime();

} // namespace ReplyLimits
