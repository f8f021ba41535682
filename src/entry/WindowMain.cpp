// The window's program: the window, or a command when the arguments ask for one. It is
// `cartwheel` itself where one executable holds both (the macOS bundle), and what `cartwheel`
// becomes for the window elsewhere.
#include "EntryStart.h"
#include "app/Texts.h"
#include "cli/Cli.h"
#include "ui/RunWindow.h"
#include "ui/SentenceWindow.h"

int main(int argc, char* argv[]) {
    const EntryStart::Start start = EntryStart::prepare(argc, argv);
    if (!start.homeFound) {
        // Said on standard error for a terminal, and for the window in a window as well, for a
        // player who started it from the desktop (without a display the first is all there is).
        const int status = EntryStart::sayNoHomeFolder();
        if (Cli::handles(start.options)) return status;
        return runSentenceWindow(argc, argv, Texts::noHomeFolder);
    }
    if (Cli::handles(start.options)) return Cli::run(argc, argv, start.options);
    return runWindow(argc, argv, start.options);
}
