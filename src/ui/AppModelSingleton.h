#pragma once

#include "app/AppModel.h"

#include <QtQml/qqml.h>

class QJSEngine;
class QQmlEngine;

// The controller as QML's singleton `AppModel` (and its `AppModel.Stage` values). The
// controller itself knows nothing of QML: whoever owns it hands it in here before an engine
// asks, and keeps it alive for as long as that engine runs; the engine never takes it over.
struct AppModelSingleton {
    Q_GADGET
    QML_FOREIGN(AppModel)
    QML_NAMED_ELEMENT(AppModel)
    QML_SINGLETON

public:
    // The controller every engine gets from now on: the window's, or a test's.
    static void setInstance(AppModel* model);
    static AppModel* instance();
    static AppModel* create(QQmlEngine* engine, QJSEngine* scriptEngine);
};
