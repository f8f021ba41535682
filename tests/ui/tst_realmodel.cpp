// The window over the real controller: its optional fields reach QML as undefined, the offered
// release as an object with a tag, closing each question clears the controller's field, and a
// whole first run against local stand-ins shows itself in the window.
#include "FakeServices.h"
#include "ModelWait.h"
#include "PathWithoutAres.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "support/Patience.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest/quicktest.h>
#include <QtTest>
#include <memory>

Q_IMPORT_QML_PLUGIN(Cartwheel_UiPlugin)

namespace {
const char* const kWindow = R"(
import QtQuick
import Cartwheel.Ui
Window {
    required property var appModel
    property alias view: view
    width: 480; height: 640; visible: true
    ContentView { id: view; anchors.fill: parent; model: appModel }
}
)";
} // namespace

class TestRealModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;

    QObject* view() const { return window->property("view").value<QObject*>(); }
    QObject* item(const char* name) const {
        auto* found = view()->findChild<QObject*>(QString::fromLatin1(name));
        if (!found) qWarning() << "no item" << name;
        return found;
    }
    QObject* dialog(const char* property) const {
        return view()->property(property).value<QObject*>();
    }
    // A real mouse click at the control's centre, so a hidden, disabled or covered control
    // does not react.
    [[nodiscard]] bool click(QObject* control) const {
        auto* item = qobject_cast<QQuickItem*>(control);
        if (!item || !item->isVisible() || !item->isEnabled()) {
            qWarning() << "cannot click" << control;
            return false;
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

    // Scrolls to the end of the page, as a player does where the page is taller than the
    // window (the first start on Linux, with its larger captions).
    void showFooter() const {
        auto* flick = view()
                          ->property("scrollView")
                          .value<QObject*>()
                          ->property("contentItem")
                          .value<QObject*>();
        const qreal end =
            flick->property("contentHeight").toReal() - flick->property("height").toReal();
        flick->setProperty("contentY", std::max<qreal>(0, end));
        QVERIFY(QQuickTest::qWaitForPolish(window));
    }

private slots:
    void initTestCase() {
        useTestApplicationNames();
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
    }

    void init() {
        home = std::make_unique<TestHome>();
        model = std::make_unique<AppModel>();
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->setInitialProperties(
            {{QStringLiteral("appModel"), QVariant::fromValue<QObject*>(model.get())}});
        engine->loadData(kWindow);
        QCOMPARE(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup() {
        engine.reset();
        model.reset();
        home.reset();
    }

    void freshModelShowsSetUp() {
        QCOMPARE(item("mainButton")->property("text").toString(),
                 QStringLiteral("Set up and Play"));
        QVERIFY(item("mainButton")->property("enabled").toBool());
        QVERIFY(item("hint")->property("visible").toBool());
        QVERIFY(!item("statusArea")->property("visible").toBool());
        QVERIFY(!item("messagesPanel")->property("visible").toBool());
        QVERIFY(!item("versionLine")->property("visible").toBool());
    }

    void updateOfferShowsTheTagAndClears() {
        AresRelease release;
        release.tag = QStringLiteral("v147");
        model->setUpdateOffer(release);
        QObject* question = dialog("updateOfferDialog");
        WAIT_VERIFY(question->property("opened").toBool());
        QCOMPARE(question->property("presentedTag").toString(), QStringLiteral("v147"));
        QVERIFY(click(question->findChild<QObject*>(QStringLiteral("notNow"))));
        WAIT_VERIFY(!question->property("visible").toBool());
        QVERIFY(!model->updateOffer().has_value());
    }

    void externalOfferClears() {
        model->setOfferExternal(QStringLiteral("/Applications/My Apps/ares.app"));
        QObject* question = dialog("externalOfferDialog");
        WAIT_VERIFY(question->property("opened").toBool());
        QCOMPARE(question->property("message").toString(),
                 QStringLiteral("Found /Applications/My Apps/ares.app. Use it instead of "
                                "downloading about 80 MB?"));
        QVERIFY(click(question->findChild<QObject*>(QStringLiteral("cancel"))));
        WAIT_VERIFY(!question->property("visible").toBool());
        QVERIFY(!model->offerExternal().has_value());
        QVERIFY(!model->pendingROM().has_value());
    }

    void resetQuestionClears() {
        showFooter();
        QVERIFY(click(item("reset")));
        QVERIFY(model->confirmReset());
        QObject* question = dialog("resetDialog");
        WAIT_VERIFY(question->property("opened").toBool());
        QVERIFY(click(question->findChild<QObject*>(QStringLiteral("cancel"))));
        WAIT_VERIFY(!question->property("visible").toBool());
        QVERIFY(!model->confirmReset());
    }

    void firstRunShowsInTheWindow() {
        PathWithoutAres noAres;
        FakeServices world(home->path() + QStringLiteral("/world"));
        world.archiveDelayMs = 2; // slow enough to see the bar move
        world.apply();

        QObject* button = item("mainButton");
        QVERIFY(click(button));
        WAIT_COMPARE(button->property("text").toString(), QStringLiteral("Getting Ares"));
        QVERIFY(!button->property("enabled").toBool());
        QVERIFY(item("statusArea")->property("visible").toBool());
        QVERIFY(item("cancelButton")->property("visible").toBool());
        WAIT_VERIFY(!item("detailText")->property("text").toString().isEmpty());
        WAIT_VERIFY(!item("progressBar")->property("indeterminate").toBool());

        QVERIFY(waitForStage(*model, AppModel::Stage::Playing));
        QCOMPARE(button->property("text").toString(), QStringLiteral("Playing..."));
        QVERIFY(!item("statusArea")->property("visible").toBool());
        QVERIFY(!item("checkForUpdate")->property("enabled").toBool());

        QVERIFY(waitForStage(*model, AppModel::Stage::Idle));
        QCOMPARE(button->property("text").toString(), QStringLiteral("Play"));
        QVERIFY(!item("hint")->property("visible").toBool());
        QVERIFY(!item("messagesPanel")->property("visible").toBool());
        QCOMPARE(item("versionLine")->property("text").toString(),
                 QStringLiteral("Ares ") + world.tag());
    }

    void fullscreenToggleWritesTheModel() {
        QVERIFY(!model->fullscreen());
        QObject* toggle = item("fullscreenToggle");
        QVERIFY(click(toggle));
        QVERIFY(model->fullscreen());
        model->setFullscreen(false);
        QVERIFY(!toggle->property("checked").toBool());
    }
};

QTEST_MAIN(TestRealModel)
#include "tst_realmodel.moc"
