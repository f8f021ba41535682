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
    const EntryStart::Start start = EntryStart::prepare(argc, argv);
    if (Cli::handles(start.options)) {
        if (!start.homeFound) return EntryStart::sayNoHomeFolder();
        return Cli::run(argc, argv, start.options);
    }
    // Without a home folder the window's program says so in its window.

    const QString window = HelperProgram::pathFor(HelperProgram::runningProgramFolder(),
                                                  QStringLiteral(CARTWHEEL_WINDOW_PROGRAM));
    const int error = HelperProgram::become(window, argv);
    Console::err(QString::fromLocal8Bit(
        EntryTexts::windowProgramFailed(QFile::encodeName(window).toStdString(), error)));
    return 1;
}
