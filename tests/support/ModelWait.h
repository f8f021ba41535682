#pragma once

#include "Patience.h"
#include "app/AppModel.h"

#include <QMetaEnum>
#include <QTest>

// Turns the event loop until the controller reaches `stage`; false, saying which stage it
// waited for and which it is in, when `ms` (the patience by default) ran out.
inline bool waitForStage(AppModel& model, AppModel::Stage stage, int ms = patienceMs()) {
    const auto name = [](AppModel::Stage s) {
        return QMetaEnum::fromType<AppModel::Stage>().valueToKey(int(s));
    };
    const QByteArray what = QByteArray("the stage ") + name(stage);
    const auto reached = [&] { return model.stage() == stage; };
    if (ms == patienceMs() ? waitUntil(reached, what.constData()) : QTest::qWaitFor(reached, ms))
        return true;
    qWarning("waited for %s; the stage is %s", what.constData(), name(model.stage()));
    return false;
}
