#include "cli/Cli.h"
#include "options/CliOptions.h"
#include "platform/ServiceAddresses.h"
#include "ui/RunWindow.h"

#include <QStringList>

// The window, or a command when the arguments ask for one.
int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CliOptions options = CliOptions::parse(arguments);
    if (options.usageError.isEmpty())
        options.usageError =
            ServiceAddresses::environmentProblem(QProcessEnvironment::systemEnvironment());
    if (Cli::handles(options)) return Cli::run(argc, argv, options);
    return runWindow(argc, argv, options);
}
