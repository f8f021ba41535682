// The window over a stand-in controller, driven line by line on standard input, for the test
// that reads it through the desktop's accessibility bus (atspi_check.py):
//   show STATE          the state of Screens.qml by name, without an open panel; answers
//                       "shown STATE"
//   set FIELD JSON      a field of the stand-in controller; answers "set FIELD"
//   progress N          N progress reports, one per event-loop turn; answers "progress done"
//   open-rom            the open panel for a ROM; answers "asked"
// Every command the window calls on the controller is printed as "call NAME", one on the
// desktop (a web page, the file viewer) as "desktop NAME", and an open panel that opens as
// "panel open".
#include "AccessibleControls.h"
#include "QmlControllerForStandIns.h"
#include "ScreensWindow.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest/quicktest.h>
#include <cstdio>
#include <iostream>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(Cartwheel_UiPlugin)

namespace {

void answer(const QString& line) {
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    const QmlControllerForStandIns controller;
    AccessibleControls::install();
    QQmlApplicationEngine engine;
    QQuickWindow* window = loadScreensWindow(engine);
    if (!window) return 1;
    QObject* model = window->property("model").value<QObject*>();
    if (!model) return 1;

    // The controller's commands and the desktop's, as the stand-ins record them.
    QObject* desktop = window->property("desktop").value<QObject*>();
    if (!desktop) return 1;
    qsizetype modelReported = 0;
    qsizetype desktopReported = 0;
    QTimer calls;
    QObject::connect(&calls, &QTimer::timeout, &app, [&] {
        QVariant names;
        QMetaObject::invokeMethod(model, "callNames", Q_RETURN_ARG(QVariant, names));
        const QStringList made = names.toStringList();
        for (; modelReported < made.size(); ++modelReported)
            answer(QStringLiteral("call ") + made.at(modelReported));
        const QStringList asked = desktop->property("calls").toStringList();
        for (; desktopReported < asked.size(); ++desktopReported)
            answer(QStringLiteral("desktop ") + asked.at(desktopReported));
    });
    calls.start(20);
    // The open panel's dialog, once it shows.
    QTimer panel;
    QObject::connect(&panel, &QTimer::timeout, &app, [window, &panel] {
        QObject* openPanel = window->property("openPanel").value<QObject*>();
        QObject* dialog = openPanel ? openPanel->property("dialog").value<QObject*>() : nullptr;
        if (dialog && dialog->property("visible").toBool()) {
            answer(QStringLiteral("panel open"));
            panel.stop();
        }
    });
    panel.start(20);

    int progressLeft = 0;
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &app, [model, &progress, &progressLeft] {
        model->setProperty("fraction", 0.5 + progressLeft / 1000.0);
        model->setProperty("detailLine", QStringLiteral("%1 MB of 80 MB").arg(40 + progressLeft));
        if (--progressLeft > 0) return;
        progress.stop();
        answer(QStringLiteral("progress done"));
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string raw;
        if (!std::getline(std::cin, raw)) {
            QCoreApplication::quit();
            return;
        }
        const QString line = QString::fromStdString(raw);
        const QString command = line.section(u' ', 0, 0);
        if (command == QStringLiteral("show")) {
            // A state starts without the open panel, which the window keeps open otherwise.
            QObject* openPanel = window->property("openPanel").value<QObject*>();
            QObject* dialog = openPanel ? openPanel->property("dialog").value<QObject*>() : nullptr;
            if (dialog && dialog->property("visible").toBool()) {
                QMetaObject::invokeMethod(dialog, "reject");
                panel.start(20);
            }
            const QString state = line.section(u' ', 1);
            QMetaObject::invokeMethod(window, "show", Q_ARG(QVariant, state));
            QQuickTest::qWaitForPolish(window);
            answer(QStringLiteral("shown ") + state);
        } else if (command == QStringLiteral("set")) {
            const QString field = line.section(u' ', 1, 1);
            const QJsonDocument value =
                QJsonDocument::fromJson("[" + line.section(u' ', 2).toUtf8() + "]");
            model->setProperty(qPrintable(field), value.array().at(0).toVariant());
            answer(QStringLiteral("set ") + field);
        } else if (command == QStringLiteral("open-rom")) {
            // The open panel as "Open a ROM file" opens it; nothing is done with an answer.
            QObject* openPanel = window->property("openPanel").value<QObject*>();
            QMetaObject::invokeMethod(openPanel, "chooseROM", Q_ARG(QVariant, QVariant()));
            answer(QStringLiteral("asked"));
        } else if (command == QStringLiteral("progress")) {
            progressLeft = line.section(u' ', 1, 1).toInt();
            progress.start(0);
        } else {
            answer(QStringLiteral("unknown ") + command);
        }
    });
    answer(QStringLiteral("ready"));
    return app.exec();
}
