#include "cli/Cli.h"

#include <QApplication>
#include <QQmlApplicationEngine>

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CliOptions options = CliOptions::parse(arguments);
    if (Cli::handles(options)) return Cli::run(argc, argv, options);

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Cartwheel"));
    QApplication::setApplicationName(QStringLiteral("Cartwheel"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
import QtQuick.Controls
ApplicationWindow { visible: true; title: "Cartwheel"; width: 480; height: 640 })");
    return app.exec();
}
