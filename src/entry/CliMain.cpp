// The command-line program, `cartwheel-cli`, which the starter `cartwheel` becomes for any
// argument: commands run here, on Qt Core and Network alone; for arguments that ask for the
// window this process becomes the window's program, with the same arguments, so that a command
// never loads the window's libraries.
#include "EntryStart.h"
#include "EntryTexts.h"
#include "cli/Cli.h"
#include "cli/Console.h"
#include "platform/HelperProgram.h"

#include <QFile>

int main(int argc, char* argv[]) {
    const std::optional<CliOptions> options = EntryStart::prepare(argc, argv);
    if (!options) return 1;
    if (Cli::handles(*options)) return Cli::run(argc, argv, *options);

    const QString window = HelperProgram::pathFor(HelperProgram::runningProgramFolder(),
                                                  QStringLiteral(CARTWHEEL_WINDOW_PROGRAM));
    const int error = HelperProgram::become(window, argv);
    Console::err(QString::fromLocal8Bit(
        EntryTexts::windowProgramFailed(QFile::encodeName(window).toStdString(), error)));
    return 1;
}
