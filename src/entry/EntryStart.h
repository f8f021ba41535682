#pragma once

#include "options/CliOptions.h"

#include <optional>

namespace EntryStart {

// What every program that runs commands does first: it takes its own name for the helpers it
// starts, quiets Qt's own messages, settles the home folder and reads this start's options.
// None, the reason said on standard error, when there is no home folder to work in.
std::optional<CliOptions> prepare(int argc, char** argv);

} // namespace EntryStart
