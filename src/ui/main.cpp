/*
 * Parses the arguments and hands control to the command line or to the window.
 */
#include "RunWindow.h"
#include "cli/Cli.h"
#include "platform/ServiceAddresses.h"

#include <QStringList>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CliOptions options = CliOptions::parse(arguments);
    // A parse error wins; an environment problem reaches Cli through the same field.
    if (options.usageError.isEmpty())
        options.usageError =
            ServiceAddresses::environmentProblem(QProcessEnvironment::systemEnvironment());
    if (Cli::handles(options)) return Cli::run(argc, argv, options);
    return runWindow(argc, argv, options);
}
