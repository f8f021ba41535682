// Runs the window's Qt Quick tests (qml/tst_*.qml) against the Cartwheel.Ui module.
#include "Patience.h"
#include "QmlControllerForStandIns.h"

#include <QDir>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(Cartwheel_UiPlugin)

namespace {

// The folders tst_openpanel.qml browses, made for this run so that nothing else in any folder
// can change what the panel lists: one folder (its name with a space and letters beyond ASCII)
// beside a file the panel's filter hides, and in it two files the filter lets through beside
// another it hides. Returns the tree's canonical path, as the panel reports its choices.
QString makeOpenPanelFixture(const QTemporaryDir& dir) {
    const QString root = QDir(dir.path()).canonicalPath();
    const QString inner = root + QStringLiteral("/Homebrew Spiele \u00dc");
    if (root.isEmpty() || !QDir().mkpath(inner)) return {};
    for (const QString& file :
         {root + QStringLiteral("/readme.txt"), inner + QStringLiteral("/Alpha.qml"),
          inner + QStringLiteral("/B\u00e9ta two.qml"), inner + QStringLiteral("/notes.txt")}) {
        QFile made(file);
        if (!made.open(QIODevice::WriteOnly) || made.write("x") != 1) return {};
    }
    return root;
}

} // namespace

class Setup : public QObject {
    Q_OBJECT
public:
    // The style must be set before any QML that imports Qt Quick Controls loads, hence in the
    // constructor.
    Setup() { QQuickStyle::setStyle(QStringLiteral("Fusion")); }

private:
    QmlControllerForStandIns controller;
    std::unique_ptr<QTemporaryDir> fixtureDir;
    QString openPanelFixture;

public slots:
    void applicationAvailable() {
        fixtureDir = std::make_unique<QTemporaryDir>();
        openPanelFixture = fixtureDir->isValid() ? makeOpenPanelFixture(*fixtureDir) : QString();
        if (openPanelFixture.isEmpty())
            qFatal("tst_ui: cannot make the open panel's folders in %s",
                   qPrintable(QDir::tempPath()));
    }

    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The bound of every wait in the Qt Quick tests (ViewTestCase.tryVerify).
        engine->rootContext()->setContextProperty(QStringLiteral("testPatienceMs"), patienceMs());
        engine->rootContext()->setContextProperty(QStringLiteral("openPanelFixture"),
                                                  openPanelFixture);
    }

    // The folders go as soon as the tests are done, not only when the program ends.
    void cleanupTestCase() { fixtureDir.reset(); }
};

QUICK_TEST_MAIN_WITH_SETUP(ui, Setup)

#include "tst_ui.moc"
