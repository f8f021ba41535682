// The window's program: the window, or a command when the arguments ask for one. It is
// `cartwheel` itself where one executable holds both (the macOS bundle), and what `cartwheel`
// becomes for the window elsewhere.
#include "EntryOptions.h"
#include "app/Texts.h"
#include "cli/Cli.h"
#include "cli/Console.h"
#include "platform/HelperProgram.h"
#include "platform/HomeFolder.h"
#include "platform/QtNoise.h"
#include "ui/RunWindow.h"
#include "ui/SentenceWindow.h"

int main(int argc, char* argv[]) {
    HelperProgram::takeNameOf(argv[0]);
    QtNoise::quiet();
    const bool homeFound = HomeFolder::settle();
    const CliOptions options = EntryOptions::read(argc, argv);
    if (!homeFound) {
        // Said on standard error for a terminal, and for the window in a window as well, for a
        // player who started it from the desktop (without a display the first is all there is).
        Console::err(Texts::noHomeFolder);
        return Cli::handles(options) ? 1 : runSentenceWindow(argc, argv, Texts::noHomeFolder);
    }
    if (Cli::handles(options)) return Cli::run(argc, argv, options);
    return runWindow(argc, argv, options);
}
