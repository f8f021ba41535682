// `cartwheel` where the window is a program of its own: commands run here, on Qt Core and
// Network alone; for the window this process becomes the window's program, with the same
// arguments, so that a command never loads the window's libraries.
#include "EntryOptions.h"
#include "EntryTexts.h"
#include "cli/Cli.h"
#include "cli/Console.h"
#include "platform/HelperProgram.h"

int main(int argc, char* argv[]) {
    const CliOptions options = EntryOptions::read(argc, argv);
    if (Cli::handles(options)) return Cli::run(argc, argv, options);

    const QString window = HelperProgram::pathFor(HelperProgram::runningProgramFolder(),
                                                  QStringLiteral(CARTWHEEL_WINDOW_PROGRAM));
    const int error = HelperProgram::become(window, argv);
    Console::err(EntryTexts::windowProgramFailed(window, error));
    return 1;
}
