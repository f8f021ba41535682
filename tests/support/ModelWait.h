#pragma once

#include "Patience.h"
#include "app/AppModel.h"

#include <QTest>

// Turns the event loop until the controller reaches `stage`.
inline bool waitForStage(AppModel& model, AppModel::Stage stage, int ms = kUntilDone) {
    return QTest::qWaitFor([&] { return model.stage() == stage; }, ms);
}
