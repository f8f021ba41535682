#include "RunWindow.h"
#include "cli/Cli.h"

#include <QStringList>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CliOptions options = CliOptions::parse(arguments);
    if (Cli::handles(options)) return Cli::run(argc, argv, options);
    return runWindow(argc, argv, options);
}
