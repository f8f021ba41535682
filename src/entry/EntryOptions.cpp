/*
 * Decodes the arguments from the local encoding, parses them and then checks the environment.
 */
#include "EntryOptions.h"

#include "platform/ServiceAddresses.h"

#include <QProcessEnvironment>
#include <QStringList>

namespace EntryOptions {

CliOptions read(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    CliOptions options = CliOptions::parse(arguments);
    // The environment is looked at only when the arguments are usable, so their error is the one
    // reported.
    if (options.usageError.isEmpty())
        options.usageError =
            ServiceAddresses::environmentProblem(QProcessEnvironment::systemEnvironment());
    return options;
}

} // namespace EntryOptions
