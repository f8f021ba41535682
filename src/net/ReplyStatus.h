#pragma once

#include "platform/PlatformError.h"

#include <QNetworkReply>
#include <optional>

// Reading a finished reply the way our callers need it: an HTTP answer with any status is an
// answer; only a failure to get one is an error.
namespace ReplyStatus {

// The final HTTP status, or none when the answer was not HTTP (a file address, a failure).
std::optional<int> httpStatus(const QNetworkReply* reply);

// A final HTTP status of 2xx; false for an answer that was not HTTP.
inline bool isSuccess(std::optional<int> status) {
    return status && *status >= 200 && *status <= 299;
}
// An HTTP answer with any status but 2xx. An answer that was not HTTP (a file address) has no
// status to fail with.
inline bool isError(std::optional<int> status) {
    return status && !isSuccess(status);
}

// The answer names more than one body length: which one the body has cannot be known.
bool conflictingLength(const QNetworkReply* reply);

// The transport failure of a finished reply, if it had one. Qt also raises errors for 4xx and
// 5xx statuses; those are answers and yield none. An OperationCanceledError counts as the
// transfer time-out: callers check their own cancel first.
std::optional<PlatformError> transportFailure(const QNetworkReply* reply);

} // namespace ReplyStatus
