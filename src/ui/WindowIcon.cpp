#include "WindowIcon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QQuickWindow>

namespace WindowIcon {

void setAfterFirstFrame(QQuickWindow* window) {
    // The application as the receiver: a render thread's signal is then handled on this one.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, qApp,
        [] { QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/cartwheel/cartwheel.svg"))); },
        Qt::SingleShotConnection);
}

} // namespace WindowIcon
