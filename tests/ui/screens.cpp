// Renders the window in each of its states to <folder>/<state>.png, over a stand-in controller.
// Usage: cartwheel-screens <folder>
#include "QmlControllerForStandIns.h"
#include "ScreensWindow.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

// A statically linked QML module is registered only if the program refers to its plugin class,
// which this macro does.
Q_IMPORT_QML_PLUGIN(Cartwheel_UiPlugin)

namespace {
// Waits in a nested event loop, so timers, animations and rendering go on meanwhile; a plain sleep
// would freeze them.
void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc < 2) {
        err << "usage: cartwheel-screens <folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        err << "cannot create " << folder << "\n";
        return 1;
    }
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    // Declared before the engine so that it is destroyed after it: QML objects never outlive the
    // controller they may read.
    const QmlControllerForStandIns controller;

    QQmlApplicationEngine engine;
    QQuickWindow* window = loadScreensWindow(engine);
    if (!window) {
        err << "the screenshot window did not load\n";
        return 1;
    }
    const QStringList names = window->property("screenNames").toStringList();
    if (names.isEmpty()) {
        err << "no states to render\n";
        return 1;
    }
    settle(300);
    int failures = 0;
    for (const QString& name : names) {
        QMetaObject::invokeMethod(window, "show", Q_ARG(QVariant, name));
        // Long enough for layouts, popups and one animation frame to settle.
        settle(400);
        const QImage image = window->grabWindow();
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        // grabWindow() returns device pixels while size() is in logical ones: 800x600 at a ratio
        // of 2 must give 1600x1200.
        const QSize expected = window->size() * window->devicePixelRatio();
        // Saving comes last, so an empty or wrongly sized grab writes no file. A failed state is
        // counted and the remaining ones are still rendered.
        if (image.isNull() || image.size() != expected || !image.save(path)) {
            err << "could not render " << name << "\n";
            ++failures;
            continue;
        }
        QTextStream(stdout) << path << "\n";
    }
    return failures == 0 ? 0 : 1;
}
