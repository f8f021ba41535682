#pragma once

#include "app/AppModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The controller's stages as QML sees them. The window compares `model.stage` with these, so
// the pieces work the same with the real controller and with a stand-in in tests.
namespace UiStage {
Q_NAMESPACE
QML_NAMED_ELEMENT(Stage)

enum Value {
    Idle = int(AppModel::Stage::Idle),
    GettingAres = int(AppModel::Stage::GettingAres),
    GettingGame = int(AppModel::Stage::GettingGame),
    Starting = int(AppModel::Stage::Starting),
    Playing = int(AppModel::Stage::Playing),
};
Q_ENUM_NS(Value)

} // namespace UiStage

static_assert(UiStage::Idle == 0 && UiStage::GettingAres == 1 && UiStage::GettingGame == 2 &&
                  UiStage::Starting == 3 && UiStage::Playing == 4,
              "test stand-ins use the integers 0..4");
