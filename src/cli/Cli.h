#pragma once

#include "options/CliOptions.h"

// The command-line front: every form but the plain window runs here, without a window.
namespace Cli {

// Whether these options are for the command line rather than the window.
bool handles(const CliOptions& options);
int run(int argc, char** argv, const CliOptions& options);

} // namespace Cli
