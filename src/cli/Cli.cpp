#include "cli/Cli.h"

#include "app/AppModel.h"
#include "cli/CliSession.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/Help.h"
#include "cli/SignalWatcher.h"
#include "options/UsageTexts.h"
#include "platform/AppNames.h"
#include "platform/ServiceAddresses.h"

#include <QCoreApplication>
#include <QTimer>

namespace Cli {

bool handles(const CliOptions& options) {
    return options.command != CliOptions::Command::Window || options.help || options.version ||
           !options.usageError.isEmpty();
}

int run(int argc, char** argv, const CliOptions& options) {
    AppNames::set();
    QCoreApplication app(argc, argv);
    if (!options.usageError.isEmpty()) {
        // Short, so that the mistake is the first thing seen; the help is one command away.
        Console::err(UsageTexts::usagePrefix + options.usageError);
        Console::err(UsageTexts::tryHelp);
        return CliSession::Usage;
    }
    if (options.help) {
        Console::out(CliHelp::text(options.helpTopic));
        return CliSession::Success;
    }
    if (options.version) {
        Console::out(CliTexts::versionLine.arg(QStringLiteral(CARTWHEEL_VERSION)));
        return CliSession::Success;
    }
    ServiceAddresses::setCurrent(ServiceAddresses::resolve(QProcessEnvironment::systemEnvironment(),
                                                           QCoreApplication::arguments()));
    AppModel model;
    if (options.fullscreen) {
        model.setFullscreen(*options.fullscreen);
        // The choice holds for this run either way; the command would clear a notice that it
        // was not saved before anyone saw it.
        if (const auto notice = model.notice()) {
            Console::err(*notice);
            model.clearMessages();
        }
    }

    CliSession session(&model, options);
    SignalWatcher signals_;
    QObject::connect(&signals_, &SignalWatcher::interrupted, &session, &CliSession::interrupt);
    QObject::connect(&signals_, &SignalWatcher::resized, &session, &CliSession::terminalResized);
    // Run from inside the event loop, so that the command's exit always finds a loop to end.
    QTimer::singleShot(0, &session, &CliSession::start);
    return app.exec();
}

} // namespace Cli
