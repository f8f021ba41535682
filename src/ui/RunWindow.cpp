#include "RunWindow.h"

#include "DialogFilePicker.h"
#include "app/AppModel.h"
#include "cli/Cli.h"
#include "platform/ServiceAddresses.h"

#include <QApplication>
#include <QIcon>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Cartwheel_UiPlugin)

int runWindow(int argc, char** argv, const CliOptions& options) {
    // QApplication rather than QGuiApplication: the open panel is a QFileDialog.
    QApplication app(argc, argv);
    Cli::setApplicationNames();
    QApplication::setApplicationDisplayName(QStringLiteral("Cartwheel"));
    QApplication::setDesktopFileName(QStringLiteral("cartwheel"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/cartwheel/cartwheel.svg")));
    ServiceAddresses::setCurrent(
        ServiceAddresses::resolve(QProcessEnvironment::systemEnvironment(), app.arguments()));
    // Fusion draws every control from the palette, and the window sets a dark one itself.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));

    DialogFilePicker picker;
    AppModel model(&picker);
    // Remembered like the footer's toggle.
    if (options.fullscreen) model.setFullscreen(*options.fullscreen);
    qmlRegisterSingletonInstance("Cartwheel.App", 1, 0, "AppModel", &model);

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &app,
        [](QObject* object, const QUrl&) {
            if (!object) QCoreApplication::exit(1);
        },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/cartwheel/Main.qml")));
    return app.exec();
}
