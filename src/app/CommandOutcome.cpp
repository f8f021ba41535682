/*
 * Builds the outcomes commands end with; the modifiers work on a temporary and move it on, so
 * calls chain, as in failed(...).untracked().
 */
#include "app/CommandOutcome.h"

#include "errors/FriendlyError.h"

CommandOutcome CommandOutcome::failed(const std::exception_ptr& error, const QString& step,
                                      const std::optional<QString>& cancelNotice) {
    CommandOutcome outcome;
    // playFailed() reads the cancelled flag set here, so a cancelled download is not reported as a
    // failed one.
    if (cancelNotice && FriendlyError::isCancel(error)) {
        outcome.cancelled = true;
        outcome.notice = cancelNotice;
    } else {
        outcome.error = FriendlyError::make(error, step);
    }
    return outcome;
}

CommandOutcome CommandOutcome::told(const QString& notice) {
    return CommandOutcome{.notice = notice, .form = Form::Untracked};
}

CommandOutcome CommandOutcome::refused(AppError error) {
    return CommandOutcome{.error = std::move(error), .form = Form::Untracked};
}

CommandOutcome CommandOutcome::after(const std::optional<QString>& earlierNotice) && {
    // Leaves any error alone: a failed run can show its error and the saves notice together.
    if (!notice) notice = earlierNotice;
    return std::move(*this);
}

CommandOutcome CommandOutcome::untracked() && {
    form = Form::Untracked;
    return std::move(*this);
}
