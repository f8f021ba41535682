#include "RunWindow.h"

#include "DialogFilePicker.h"
#include "app/AppModel.h"
#include "cli/Cli.h"
#include "platform/ServiceAddresses.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QStyleFactory>
#include <QtQml/QQmlExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Cartwheel_UiPlugin)

namespace {

// The native open panel is a widget: it gets the window's dark look through the app palette.
void useDarkWidgets() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x2c, 0x2d, 0x32));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
    dark.setColor(QPalette::Base, QColor(0x1f, 0x20, 0x24));
    dark.setColor(QPalette::AlternateBase, QColor(0x26, 0x27, 0x2c));
    dark.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xea));
    dark.setColor(QPalette::Button, QColor(0x45, 0x46, 0x4c));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3b, 0x40));
    dark.setColor(QPalette::ToolTipText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 90));
    dark.setColor(QPalette::Disabled, QPalette::Text, QColor(255, 255, 255, 90));
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 90));
    dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(255, 255, 255, 90));
    QApplication::setPalette(dark);
}

} // namespace

int runWindow(int argc, char** argv, const CliOptions& options) {
    // QApplication rather than QGuiApplication: the open panel is a QFileDialog.
    QApplication app(argc, argv);
    Cli::setApplicationNames();
    QApplication::setApplicationDisplayName(QStringLiteral("Cartwheel"));
    QApplication::setDesktopFileName(QStringLiteral(CARTWHEEL_APP_ID));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/cartwheel/cartwheel.svg")));
    ServiceAddresses::setCurrent(
        ServiceAddresses::resolve(QProcessEnvironment::systemEnvironment(), app.arguments()));
    // Fusion draws every control from the palette, and the window sets a dark one itself.
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    useDarkWidgets();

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
