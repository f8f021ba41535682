// The reference for the start-up benchmark: the least Qt Quick window that shows the same kinds
// of things as ours (a text, a button and a progress bar), in the same style.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

namespace {
const char* const kWindow = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 480
    height: 640
    visible: true
    title: "Bare"
    Column {
        anchors.centerIn: parent
        spacing: 14
        Text { text: "Rivvet!64"; font.pixelSize: 30 }
        Button { text: "Play" }
        ProgressBar { value: 0.4 }
    }
}
)";
} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QQmlApplicationEngine engine;
    engine.loadData(kWindow);
    if (engine.rootObjects().isEmpty()) return 1;
    return app.exec();
}
