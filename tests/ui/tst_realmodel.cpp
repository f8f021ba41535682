// The window over the real controller, handed to QML as its AppModel: its optional fields reach
// QML as undefined, the offered release as an object with a tag, closing each question clears
// the controller's field, the open panel asks and answers, and a whole first run against local
// stand-ins shows itself in the window.
#include "AppModelSingleton.h"
#include "FakeAres.h"
#include "FakeServices.h"
#include "InstalledCopyCases.h"
#include "ModelWait.h"
#include "PathWithoutAres.h"
#include "RomFixture.h"
#include "ShortestNormalRun.h"
#include "TestHome.h"
#include "app/AppModel.h"
#include "app/Texts.h"
#include "install/Paths.h"
#include "support/Patience.h"

#include <QDir>
#include <QFile>
#include <QPointer>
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
// The window as the program opens it.
const char* const kWindow = R"(
import Cartwheel.Ui
CartwheelWindow { model: AppModel }
)";

const QString kRomMessage = QStringLiteral("Pick a .z64 or .v64 ROM file.");

// Every visible item below `item`, depth first.
void visibleItems(QQuickItem* item, QList<QQuickItem*>& found) {
    if (!item->isVisible() || item->opacity() <= 0) return;
    found << item;
    for (QQuickItem* child : item->childItems())
        visibleItems(child, found);
}
} // namespace

class TestRealModel : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;

    QObject* view() const { return window->property("contentView").value<QObject*>(); }
    QObject* panelDialog() const {
        return window->property("openPanel")
            .value<QObject*>()
            ->property("dialog")
            .value<QObject*>();
    }
    // The shown item (of the page or a popup over it) whose `property` is `value`.
    QQuickItem* shown(const char* property, const QString& value) const {
        QList<QQuickItem*> items;
        visibleItems(window->contentItem(), items);
        for (QQuickItem* item : items) {
            if (item->property(property).toString() == value) return item;
        }
        return nullptr;
    }
    // Picks the file of that name in the open panel (Qt Quick's), as a player does.
    [[nodiscard]] bool pick(const QString& fileName) const {
        QQuickItem* file = nullptr;
        if (!waitUntil([&] { return (file = shown("fileName", fileName)) != nullptr; },
                       "the open panel to list the file")) {
            qWarning() << "the panel does not list" << fileName;
            return false;
        }
        return click(file) && click(shown("text", QStringLiteral("Open")));
    }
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
        AppModelSingleton::setInstance(model.get());
        engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->loadData(kWindow);
        QCOMPARE(engine->rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanup() {
        engine.reset();
        AppModelSingleton::setInstance(nullptr);
        model.reset();
        home.reset();
    }

    // QML's AppModel is the controller handed in, and the engine leaves it to its owner.
    void appModelIsTheOwnersController() {
        QCOMPARE(view()->property("model").value<QObject*>(), model.get());
        QPointer<AppModel> kept(model.get());
        engine->collectGarbage();
        engine.reset();
        QVERIFY(kept);
        QCOMPARE(kept->stage(), AppModel::Stage::Idle);
    }

    // Qt Quick's own panel here (no platform dialog): the title, the message with the filter,
    // the download folder; Escape changes nothing; the file picked reaches the command, which
    // clears the old messages before its check.
    void openRomPanelAsksAndAnswers() {
        const QString downloads = home->path() + QStringLiteral("/Fetched");
        QVERIFY(QDir().mkpath(downloads));
        QVERIFY(QDir().mkpath(home->path() + QStringLiteral("/.config")));
        QFile dirs(home->path() + QStringLiteral("/.config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Fetched\"\n");
        dirs.close();
        makeRom(downloads + QStringLiteral("/notes.z64"), 5'000'000, "hello");
        model->reset(); // leaves a notice behind
        QVERIFY(model->notice());

        QVERIFY(click(item("openRom")));
        QObject* dialog = panelDialog();
        QVERIFY(dialog);
        WAIT_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Choose a Nintendo 64 game"));
        const QString filter =
            kRomMessage + QStringLiteral(" (*.z64 *.Z64 *.v64 *.V64 *.n64 *.N64)");
        QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList{filter});
        QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(downloads));
        WAIT_VERIFY(shown("text", QStringLiteral("Choose a Nintendo 64 game")));
        // The filter's words whole.
        WAIT_VERIFY(shown("text", kRomMessage));

        // In the window's colours: the panel's face is the sheet's.
        QQuickItem* title = shown("text", QStringLiteral("Choose a Nintendo 64 game"));
        const QPointF beside = title->mapToScene(QPointF(-4, title->height() / 2));
        const QImage image = window->grabWindow();
        QCOMPARE(image.pixelColor(beside.toPoint()).name(), QStringLiteral("#2c2d32"));

        QTest::keyClick(window, Qt::Key_Escape);
        WAIT_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(model->notice());
        QVERIFY(!model->errorMessage());
        QCOMPARE(model->stage(), AppModel::Stage::Idle);

        QVERIFY(click(item("openRom")));
        WAIT_VERIFY(dialog->property("visible").toBool());
        QVERIFY(pick(QStringLiteral("notes.z64")));
        WAIT_VERIFY(!dialog->property("visible").toBool());
        WAIT_COMPARE(
            model->errorMessage().value_or(QString()),
            QStringLiteral("That file does not look like a Nintendo 64 ROM (.z64 / .v64 / .n64)."));
        QVERIFY(!model->notice());
    }

    // After a failed game download: the panel for the game file takes any file, from home
    // when there is no download folder, and the file picked is added.
    void gameFilePanelAddsThePickedFile() {
        PathWithoutAres noAres;
        makeFakeAres(Paths::inSupport(Paths::aresName));
        model->recover();
        makeRom(Paths::inSupport(Paths::gameFileName), 100); // damaged
        model->start();
        QVERIFY(model->gameDownloadFailed());
        const QString good = home->path() + QStringLiteral("/rivvet64 (1).z64");
        makeRom(good, kGoodRomSize);

        QVERIFY(click(item("haveFile")));
        QObject* dialog = panelDialog();
        QVERIFY(dialog);
        WAIT_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Choose Rivvet64.z64"));
        QCOMPARE(dialog->property("nameFilters").toStringList(), QStringList());
        QCOMPARE(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(QDir::homePath()));
        QVERIFY(!shown("displayText", kRomMessage));

        QVERIFY(pick(QStringLiteral("rivvet64 (1).z64")));
        WAIT_COMPARE(model->notice().value_or(QString()),
                     QStringLiteral("Game file added. Press the button to play."));
        QVERIFY(!model->gameDownloadFailed());
        QVERIFY(QFileInfo::exists(good));
        QCOMPARE(QFileInfo(Paths::inSupport(Paths::gameFileName)).size(), kGoodRomSize);
    }

    // The whole way by keyboard alone: Tab from the main button reaches "Open a ROM file",
    // Space opens the panel, Tab reaches the file list, the arrows the ROM, Return opens it; a
    // name typed in the panel and Return do the same.
    void openRomByKeyboardAlone() {
        const QString downloads = home->path() + QStringLiteral("/Downloads");
        QVERIFY(QDir().mkpath(downloads + QStringLiteral("/Older")));
        QVERIFY(QDir().mkpath(home->path() + QStringLiteral("/.config")));
        QFile dirs(home->path() + QStringLiteral("/.config/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
        dirs.close();
        makeRom(downloads + QStringLiteral("/notes.z64"), 5'000'000, "hello");
        const QString notARom =
            QStringLiteral("That file does not look like a Nintendo 64 ROM (.z64 / .v64 / .n64).");
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
        WAIT_VERIFY(item("mainButton")->property("activeFocus").toBool());

        for (const bool typed : {false, true}) {
            if (!typed) QTest::keyClick(window, Qt::Key_Tab);
            WAIT_VERIFY(item("openRom")->property("activeFocus").toBool());
            QTest::keyClick(window, Qt::Key_Space);
            QObject* dialog = panelDialog();
            QVERIFY(dialog);
            WAIT_VERIFY(dialog->property("opened").toBool());
            // It says which folder it shows, and the filter's words whole.
            WAIT_VERIFY(shown("text", downloads));
            QVERIFY(shown("text", kRomMessage));
            if (typed) {
                for (const char key : QByteArray("notes.z64"))
                    QTest::keyClick(window, key);
            } else {
                QTest::keyClick(window, Qt::Key_Tab); // to the list: the folder, then the ROM
                QQuickItem* list = shown("objectName", QStringLiteral("fileList"));
                QVERIFY(list);
                WAIT_VERIFY(list->hasActiveFocus() && list->property("count").toInt() == 2 &&
                            list->property("currentIndex").toInt() == 0);
                QTest::keyClick(window, Qt::Key_Down);
                WAIT_COMPARE(list->property("currentItem")
                                 .value<QObject*>()
                                 ->property("fileName")
                                 .toString(),
                             QStringLiteral("notes.z64"));
            }
            QTest::keyClick(window, Qt::Key_Return);
            WAIT_VERIFY(!dialog->property("visible").toBool());
            WAIT_COMPARE(model->errorMessage().value_or(QString()), notARom);
            model->clearMessages();
        }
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

    // The window's question says the current copy is kept exactly when a copy that runs is
    // installed, as the command line does.
    void updateOfferNamesTheKeptCopy_data() { addInstalledCopyRows(); }
    void updateOfferNamesTheKeptCopy() {
        QFETCH(QString, installed);
        QFETCH(bool, kept);
        FakeServices world(home->path() + QStringLiteral("/world"));
        world.apply();
        QVERIFY(layOutInstalledCopy(installed));
        model->checkForUpdate();
        // Made when the answer comes.
        QObject* question = nullptr;
        WAIT_VERIFY((question = dialog("updateOfferDialog")) &&
                    question->property("opened").toBool());
        QCOMPARE(question->property("message").toString(),
                 Texts::updateOfferMessage(QStringLiteral("v146"), kept));
        QVERIFY(click(question->findChild<QObject*>(QStringLiteral("notNow"))));
        WAIT_VERIFY(!question->property("visible").toBool());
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
        // The release's emulator runs until the test ends it: a normal run, however short.
        const ShortestNormalRun anyRunIsNormal(ShortestNormalRun::kAnyRun);
        FakeServices world(home->path() + QStringLiteral("/world"));
        ReplyGate& archive = world.holdArchive(); // the bar stays up until the test has seen it
        world.apply();

        QObject* button = item("mainButton");
        QVERIFY(click(button));
        WAIT_COMPARE(button->property("text").toString(), QStringLiteral("Getting Ares"));
        QVERIFY(!button->property("enabled").toBool());
        QVERIFY(item("statusArea")->property("visible").toBool());
        QVERIFY(item("cancelButton")->property("visible").toBool());
        WAIT_VERIFY(!item("detailText")->property("text").toString().isEmpty());
        WAIT_VERIFY(!item("progressBar")->property("indeterminate").toBool());
        archive.open();

        QVERIFY(waitForStage(*model, AppModel::Stage::Playing));
        QCOMPARE(button->property("text").toString(), QStringLiteral("Playing..."));
        QVERIFY(!item("statusArea")->property("visible").toBool());
        QVERIFY(!item("checkForUpdate")->property("enabled").toBool());

        world.endEmulator();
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
