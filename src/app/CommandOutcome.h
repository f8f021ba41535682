#pragma once

#include "errors/AppError.h"
#include "install/release/AresRelease.h"

#include <QString>
#include <exception>
#include <optional>

// How a long command ended: what the window shows once it is over. The model applies it in one
// place, which also puts the stage back (AppModel::apply).
struct CommandOutcome {
    std::optional<QString> notice{}; // replaces the notice shown, when there is one
    std::optional<AppError> error{};
    bool cancelled = false;
    // The game could not be had: the window offers the manual download.
    bool gameDownloadFailed = false;
    bool playing = false; // the emulator runs: the stage is Playing rather than idle
    std::optional<QString> offerExternal{}; // an emulator found here, to ask about first
    std::optional<AresRelease> updateOffer{};
    // An update check runs without the stage, so another command may be under way when it
    // ends: its outcome leaves the stage, the progress and the cancel flag alone.
    bool untracked = false;

    // The end of a command that failed with `error` during `step`. A cancel ends with
    // `cancelNotice` when the command can be cancelled; without one it is an error like any
    // other.
    static CommandOutcome failed(const std::exception_ptr& error, const QString& step,
                                 const std::optional<QString>& cancelNotice = std::nullopt);
};
