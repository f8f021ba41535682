// The window's program: the window, or a command when the arguments ask for one. It is
// `cartwheel` itself where one executable holds both (the macOS bundle), and what `cartwheel`
// becomes for the window elsewhere.
#include "EntryStart.h"
#include "cli/Cli.h"
#include "ui/RunWindow.h"

int main(int argc, char* argv[]) {
    const std::optional<CliOptions> options = EntryStart::prepare(argc, argv);
    if (!options) return 1;
    if (Cli::handles(*options)) return Cli::run(argc, argv, *options);
    return runWindow(argc, argv, *options);
}
