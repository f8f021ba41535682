#include "AppModelSingleton.h"

#include <QJSEngine>
#include <QtGlobal>

namespace {
AppModel* current = nullptr;
} // namespace

void AppModelSingleton::setInstance(AppModel* model) {
    current = model;
}

AppModel* AppModelSingleton::instance() {
    return current;
}

AppModel* AppModelSingleton::create(QQmlEngine*, QJSEngine*) {
    // Without an owner's controller QML gets none, and says so, rather than one of its own.
    if (!current) {
        qWarning("AppModel: no controller was handed to QML");
        return nullptr;
    }
    QJSEngine::setObjectOwnership(current, QJSEngine::CppOwnership);
    return current;
}
