#pragma once

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

// Loads qml/Screens.qml (the window in each of its states, over the stand-in controller; its
// path is SCREENS_QML, which the build defines for each program that shows it) into `engine`:
// its window, or null when it does not load. Set the style and the controller first.
inline QQuickWindow* loadScreensWindow(QQmlApplicationEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl::fromLocalFile(QStringLiteral(SCREENS_QML)));
    return engine.rootObjects().isEmpty()
               ? nullptr
               : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
}
