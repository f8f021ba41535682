#include "cli/Cli.h"

#include "app/AppModel.h"
#include "app/Texts.h"
#include "cli/CliSession.h"
#include "cli/CliTexts.h"
#include "cli/Console.h"
#include "cli/Help.h"
#include "cli/SignalWatcher.h"
#include "options/UsageTexts.h"
#include "platform/AppNames.h"
#include "platform/ServiceAddresses.h"
#include "platform/Settings.h"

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
    // The choice holds for this run; it becomes the setting only once the command was carried
    // out, so that a refused one changes nothing.
    bool played = false;
    if (options.fullscreen) {
        model.useFullscreenForThisRun(*options.fullscreen);
        QObject::connect(&model, &AppModel::stageChanged, &model, [&model, &played] {
            if (model.stage() == AppModel::Stage::Playing) played = true;
        });
    }

    CliSession session(&model, options);
    SignalWatcher signals_;
    QObject::connect(&signals_, &SignalWatcher::interrupted, &session, &CliSession::interrupt);
    QObject::connect(&signals_, &SignalWatcher::resized, &session, &CliSession::terminalResized);
    // Run from inside the event loop, so that the command's exit always finds a loop to end.
    QTimer::singleShot(0, &session, &CliSession::start);
    const int code = app.exec();
    if (options.fullscreen && (code == CliSession::Success || played) &&
        Settings::setFullscreen(*options.fullscreen))
        Console::err(Texts::settingsNotSaved);
    return code;
}

} // namespace Cli
