#pragma once

#include "options/CliOptions.h"

// Starts the application with its window and runs it until the last window closes.
int runWindow(int argc, char** argv, const CliOptions& options);
