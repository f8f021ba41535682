#pragma once

#include "errors/AppError.h"
#include "install/release/AresRelease.h"

#include <QString>
#include <exception>
#include <optional>

// How a command ended: what the window shows once it is over. Every command, the ones done at
// once too, ends by handing its outcome to the model, which shows it in one place
// (AppModel::apply).
struct CommandOutcome {
    // What else the outcome ends. A long command (a play, an update) holds the stage: its
    // outcome puts the stage back, ends the progress, sets the cancel flag and refreshes the
    // state. Everything else is untracked and shows its messages alone, so that a flow under
    // way keeps its stage: a command done at once while the model is idle, a result that arrives
    // while a flow runs (a refused handed ROM), and an update check, which runs without the
    // stage and says when it is over.
    enum class Form { Tracked, Untracked, UpdateCheck };

    std::optional<QString> notice{}; // replaces the notice shown, when there is one
    std::optional<AppError> error{};
    bool cancelled = false;
    // The game could not be had: the window offers the manual download.
    bool gameDownloadFailed = false;
    bool playing = false; // the emulator runs: the stage is Playing rather than idle
    std::optional<QString> offerExternal{}; // an emulator found here, to ask about first
    std::optional<AresRelease> updateOffer{};
    Form form = Form::Tracked;

    // The end of a command that failed with `error` during `step`. A cancel ends with
    // `cancelNotice` when the command can be cancelled; without one it is an error like any
    // other.
    static CommandOutcome failed(const std::exception_ptr& error, const QString& step,
                                 const std::optional<QString>& cancelNotice = std::nullopt);

    // Untracked outcomes that say one thing.
    static CommandOutcome told(const QString& notice);
    static CommandOutcome refused(AppError error);
    // The same outcome, untracked.
    CommandOutcome untracked() &&;
    // A notice given on the way to this end: shown unless the end has one of its own, as a
    // later notice replaces an earlier one.
    CommandOutcome after(const std::optional<QString>& earlierNotice) &&;
};
