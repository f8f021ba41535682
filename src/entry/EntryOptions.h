#pragma once

#include "options/CliOptions.h"

namespace EntryOptions {

// The options of this start, with a usage error for service addresses the environment names
// but that cannot be used: the command line and the window read them the same way.
CliOptions read(int argc, char** argv);

} // namespace EntryOptions
