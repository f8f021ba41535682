#pragma once

#include "AppModelSingleton.h"
#include "TestHome.h"
#include "app/AppModel.h"

// The stand-ins (qml/FakeModel.qml, Screens.qml) give the stage as these integers.
static_assert(int(AppModel::Stage::Idle) == 0 && int(AppModel::Stage::GettingAres) == 1 &&
                  int(AppModel::Stage::GettingGame) == 2 && int(AppModel::Stage::Starting) == 3 &&
                  int(AppModel::Stage::Playing) == 4,
              "the stand-in controllers use the integers 0..4");

// QML's AppModel singleton for windows over a stand-in controller: a real controller over a
// throw-away home, handed to QML as the window's is. The views under test bind to the stand-in
// and read only the AppModel.Stage values from it.
class QmlControllerForStandIns {
public:
    QmlControllerForStandIns() { AppModelSingleton::setInstance(&m_model); }
    ~QmlControllerForStandIns() { AppModelSingleton::setInstance(nullptr); }
    QmlControllerForStandIns(const QmlControllerForStandIns&) = delete;
    QmlControllerForStandIns& operator=(const QmlControllerForStandIns&) = delete;

private:
    TestHome m_home;
    AppModel m_model;
};
