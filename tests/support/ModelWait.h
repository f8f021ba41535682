#pragma once

#include "app/AppModel.h"

#include <QTest>

// Turns the event loop until the controller reaches `stage`; false on time-out.
inline bool waitForStage(AppModel& model, AppModel::Stage stage, int ms = 20000) {
    return QTest::qWaitFor([&] { return model.stage() == stage; }, ms);
}
