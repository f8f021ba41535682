#include <QApplication>
#include <QQmlApplicationEngine>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Cartwheel"));
    QApplication::setApplicationName(QStringLiteral("Cartwheel"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
import QtQuick.Controls
ApplicationWindow { visible: true; title: "Cartwheel"; width: 480; height: 640 })");
    return app.exec();
}
