#include "RunWindow.h"

#include "AccessibleControls.h"
#include "AppModelSingleton.h"
#include "FillThreads.h"
#include "FontListPreload.h"
#include "WindowIcon.h"
#include "app/AppModel.h"
#include "app/Texts.h"
#include "install/Paths.h"
#include "platform/AppNames.h"
#include "platform/DisplayCheck.h"
#include "platform/ServiceAddresses.h"
#include "platform/SoftwareRendering.h"
#include "platform/WindowHandoff.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTextStream>
#include <QWindow>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Cartwheel_UiPlugin)

namespace {

// A later launch: the window that runs already is asked to come to the front (and to play the
// ROM), and this process leaves without a window of its own and without touching anything. A
// ROM the window could not take is reported here too.
int handOver(int argc, char** argv, const QString& rom) {
    QCoreApplication app(argc, argv); // for the socket; no display needed
    const WindowHandoff::Reply reply = WindowHandoff::handOver(Paths::support(), rom);
    switch (reply.outcome) {
    case WindowHandoff::Reply::Outcome::Taken:
        return 0;
    case WindowHandoff::Reply::Outcome::Refused:
        QTextStream(stderr) << reply.refusal << '\n';
        return 1;
    case WindowHandoff::Reply::Outcome::NoAnswer:
        break;
    }
    QTextStream(stderr) << Texts::windowDidNotAnswer << '\n';
    return 1;
}

void bringToFront(QWindow* window) {
    window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->requestActivate();
}

} // namespace

int runWindow(int argc, char** argv, const CliOptions& options) {
    // Absolute, since a window that runs already has a working folder of its own.
    const QString rom =
        options.argument.isEmpty() ? QString() : QFileInfo(options.argument).absoluteFilePath();

    // 1. One window per support folder.
    WindowHandoff handoff(Paths::support());
    const WindowHandoff::Claim claim = handoff.claim();
    if (claim == WindowHandoff::Claim::HeldElsewhere) return handOver(argc, argv, rom);

    // 2. A display to open the window on; without one Qt would abort the process.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!DisplayCheck::windowCanOpen(environment)) {
        QTextStream(stderr) << Texts::noDisplay << '\n';
        return 1;
    }

    // 3. The application. No widgets: the open panel is Qt Quick's FileDialog.
    QGuiApplication app(argc, argv);
    // Read while the window's QML types load below.
    const FontListPreload fonts;
    FillThreads::keepOne();
    AppNames::set();
    QGuiApplication::setApplicationDisplayName(Texts::windowTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral(CARTWHEEL_APP_ID));
    ServiceAddresses::setCurrent(ServiceAddresses::resolve(environment, app.arguments()));
    // Fusion draws every control from the palette, and the window sets a dark one itself (the
    // open panel, where Qt Quick draws it, takes the window's).
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // Without a GPU, Qt's own renderer opens the window far sooner than software OpenGL.
    if (SoftwareRendering::preferred(environment))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    // 4. The controller and the window.
    AppModel model;
    // What a killed process left is put right before the first frame, when nobody else is at
    // work in the support folder; start-up never waits for that.
    model.recover();
    // Remembered like the footer's toggle.
    if (options.fullscreen) model.setFullscreen(*options.fullscreen);
    // QML's AppModel, until the engine below has gone.
    AppModelSingleton::setInstance(&model);
    const auto handedBack = qScopeGuard([] { AppModelSingleton::setInstance(nullptr); });

    // What a screen reader is told of the controls, before the first control is made.
    AccessibleControls::install();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [](QObject* object, const QUrl&) {
            if (!object) QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Cartwheel/Ui/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;
    WindowIcon::setAfterFirstFrame(window);

    // 5. Later launches come to this window; a ROM they bring plays as "Open a ROM file" does.
    if (claim == WindowHandoff::Claim::Taken) {
        handoff.listen([window, &model](const QString& forwarded) -> std::optional<QString> {
            bringToFront(window);
            if (forwarded.isEmpty()) return std::nullopt;
            return model.playHandedROM(forwarded);
        });
    }

    // 6. A ROM given to this launch.
    if (!rom.isEmpty()) model.openROMFile(rom);
    return app.exec();
}
