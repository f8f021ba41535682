#pragma once

#include "options/CliOptions.h"

namespace EntryStart {

struct Start {
    CliOptions options;
    // Without a home folder nothing may be written anywhere: the caller says so and ends.
    bool homeFound = false;
};

// What every program that runs commands does first: it takes its own name for the helpers it
// starts, settles the home folder and reads this start's options.
Start prepare(int argc, char** argv);

// Says on standard error that there is no home folder; the status to end with.
int sayNoHomeFolder();

} // namespace EntryStart
