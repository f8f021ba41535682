// The command-line program, `cartwheel-cli`, which the starter `cartwheel` becomes for any
// argument: commands run here, on Qt Core and Network alone; for arguments that ask for the
// window this process becomes the window's program, with the same arguments, so that a command
// never loads the window's libraries.
#include "EntryOptions.h"
#include "EntryTexts.h"
#include "app/Texts.h"
#include "cli/Cli.h"
#include "cli/Console.h"
#include "platform/HelperProgram.h"
#include "platform/HomeFolder.h"
#include "platform/QtNoise.h"

#include <QFile>

int main(int argc, char* argv[]) {
    HelperProgram::takeNameOf(argv[0]);
    QtNoise::quiet();
    const bool homeFound = HomeFolder::settle();
    const CliOptions options = EntryOptions::read(argc, argv);
    if (Cli::handles(options)) {
        if (homeFound) return Cli::run(argc, argv, options);
        Console::err(Texts::noHomeFolder);
        return 1;
    }
    // The window's program says a missing home folder in its window.

    const QString window = HelperProgram::pathFor(HelperProgram::runningProgramFolder(),
                                                  QStringLiteral(CARTWHEEL_WINDOW_PROGRAM));
    const int error = HelperProgram::become(window, argv);
    Console::err(QString::fromLocal8Bit(
        EntryTexts::windowProgramFailed(QFile::encodeName(window).toStdString(), error)));
    return 1;
}
