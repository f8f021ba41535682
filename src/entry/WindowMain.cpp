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

int main(int argc, char* argv[]) {
    HelperProgram::takeNameOf(argv[0]);
    QtNoise::quiet();
    if (!HomeFolder::settle()) {
        Console::err(Texts::noHomeFolder);
        return 1;
    }
    const CliOptions options = EntryOptions::read(argc, argv);
    if (Cli::handles(options)) return Cli::run(argc, argv, options);
    return runWindow(argc, argv, options);
}
