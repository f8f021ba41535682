// Runs the window's Qt Quick tests (qml/tst_*.qml) against the Cartwheel.Ui module.
#include "Patience.h"
#include "QmlControllerForStandIns.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Cartwheel_UiPlugin)

class Setup : public QObject {
    Q_OBJECT
public:
    Setup() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }

private:
    QmlControllerForStandIns controller;

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The bound of every wait in the Qt Quick tests (ViewTestCase.tryVerify).
        engine->rootContext()->setContextProperty(QStringLiteral("testPatienceMs"), patienceMs());
    }
};

QUICK_TEST_MAIN_WITH_SETUP(ui, Setup)

#include "tst_ui.moc"
