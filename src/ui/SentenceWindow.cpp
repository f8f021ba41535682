/*
 * Shows one sentence in a small QML window for a program that cannot go on. runSentenceWindow
 * checks for a display, sets up Qt, has loadSentenceWindow create the window and then runs the
 * event loop. The order matters: the message filter precedes the application object, and the style
 * and graphics choice precede the QML load.
 */
#include "SentenceWindow.h"

#include "AccessibleControls.h"
#include "WindowIcon.h"
#include "app/Texts.h"
#include "platform/DisplayCheck.h"
#include "platform/SoftwareRendering.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

namespace {

// The handler that was in place before the filter; the other messages are passed on to it.
QtMessageHandler g_next = nullptr;

// Without XDG_RUNTIME_DIR, Qt makes its own runtime folder in the temporary folder and says so
// on standard error, where the sentence is to stand alone.
void withoutRuntimeFolderNotice(QtMsgType type, const QMessageLogContext& context,
                                const QString& message) {
    if (type == QtWarningMsg && message.startsWith(u"QStandardPaths: XDG_RUNTIME_DIR not set"))
        return;
    if (g_next) g_next(type, context, message);
}

} // namespace

bool loadSentenceWindow(QQmlApplicationEngine& engine, const QString& sentence) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Set before load, because the engine applies initial properties while it creates the root
    // object.
    engine.setInitialProperties({{QStringLiteral("sentence"), sentence}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Cartwheel/Ui/SentenceWindow.qml")));
    // load returns nothing, so a failure shows only as an empty list of root objects.
    return !engine.rootObjects().isEmpty();
}

int runSentenceWindow(int argc, char** argv, const QString& sentence) {
    // Without a display Qt would abort the process.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!DisplayCheck::windowCanOpen(environment)) return 1;

    g_next = qInstallMessageHandler(withoutRuntimeFolderNotice);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(Texts::windowTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral(CARTWHEEL_APP_ID));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    if (SoftwareRendering::preferred(environment))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    AccessibleControls::install();
    QQmlApplicationEngine engine;
    if (!loadSentenceWindow(engine, sentence)) return 1;
    if (auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first()))
        WindowIcon::setAfterFirstFrame(window);
    app.exec();
    return 1;
}
