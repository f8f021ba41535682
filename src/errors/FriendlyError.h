#pragma once

#include "errors/AppError.h"

#include <QString>
#include <exception>

// Turns any error that reaches the controller into words for the player.
namespace FriendlyError {

// Also raised directly where a failure is known to be a full disk.
inline const QString diskFullMessage =
    QStringLiteral("Your disk is full. Free some space and try again.");

// The step name is a gerund phrase such as "Getting Ares"; it leads the details and the
// fallback sentence.
AppError make(const std::exception_ptr& error, const QString& context);
bool isCancel(const std::exception_ptr& error);
// The error's own one-sentence description: an AppError's message, a platform error's text.
QString describe(const std::exception_ptr& error);
bool isAppError(const std::exception_ptr& error);

} // namespace FriendlyError
