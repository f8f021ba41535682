#include "SentenceWindow.h"

#include "AccessibleControls.h"
#include "platform/DisplayCheck.h"
#include "platform/SoftwareRendering.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

bool loadSentenceWindow(QQmlApplicationEngine& engine, const QString& sentence) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({{QStringLiteral("sentence"), sentence}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Cartwheel/Ui/SentenceWindow.qml")));
    return !engine.rootObjects().isEmpty();
}

int runSentenceWindow(int argc, char** argv, const QString& sentence) {
    // Without a display Qt would abort the process.
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!DisplayCheck::windowCanOpen(environment)) return 1;

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Cartwheel"));
    QGuiApplication::setDesktopFileName(QStringLiteral(CARTWHEEL_APP_ID));
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    if (SoftwareRendering::preferred(environment))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    AccessibleControls::install();
    QQmlApplicationEngine engine;
    if (!loadSentenceWindow(engine, sentence)) return 1;
    app.exec();
    return 1;
}
