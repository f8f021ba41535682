// What a screen reader gets of the window: its accessibility tree (QAccessible) in the states a
// player meets, over the stand-in controller of the screenshots.
#include "Patience.h"
#include "QmlControllerForStandIns.h"
#include "ScreensWindow.h"
#include "UiTexts.h"

#include <QAccessible>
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

struct Node {
    QAccessible::Role role;
    QString name;
    QString description;
    QString text; // what its text interface holds, if it has one
};

// Every node of the tree that is not invisible, by the object it stands for.
void collect(QAccessibleInterface* node, QHash<QObject*, Node>& nodes, int depth = 0) {
    if (!node || !node->isValid() || depth > 64) return;
    if (!node->state().invisible) {
        QString text;
        if (auto* textInterface = node->textInterface())
            text = textInterface->text(0, textInterface->characterCount());
        nodes.insert(node->object(), Node{node->role(), node->text(QAccessible::Name),
                                          node->text(QAccessible::Description), text});
    }
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), nodes, depth + 1);
}

bool insideAButton(const QQuickItem* item) {
    for (const QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        if (p->inherits("QQuickAbstractButton")) return true;
    }
    return false;
}

bool shown(const QQuickItem* item) {
    for (const QQuickItem* p = item; p; p = p->parentItem()) {
        if (p->opacity() <= 0) return false;
    }
    return item->isVisible() && item->width() > 0 && item->height() > 0;
}

// The texts a sighted player reads: every shown text item that is not a button's own label.
void visibleTexts(QQuickItem* item, QList<QQuickItem*>& texts) {
    const bool isText = item->inherits("QQuickText") || item->inherits("QQuickTextEdit");
    if (isText && shown(item) && !item->property("text").toString().isEmpty() &&
        !insideAButton(item))
        texts << item;
    for (QQuickItem* child : item->childItems())
        visibleTexts(child, texts);
}

// Joiners that keep a host name on one line are not read out; a text interface ends its
// paragraphs with U+2029.
QString spoken(QString text) {
    return text.remove(QChar(0x2060)).replace(QChar(0x2029), u'\n');
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<QmlControllerForStandIns> m_controller;
    QQmlApplicationEngine* m_engine = nullptr;
    QQuickWindow* m_window = nullptr;
    QObject* m_model = nullptr;

    void show(const QString& state) {
        QMetaObject::invokeMethod(m_window, "show", Q_ARG(QVariant, state));
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Layouts and popups are laid out by the next polish.
        QVERIFY(QQuickTest::qWaitForPolish(m_window));
        QCoreApplication::processEvents();
    }
    QHash<QObject*, Node> tree() {
        QHash<QObject*, Node> nodes;
        collect(QAccessible::queryAccessibleInterface(m_window), nodes);
        return nodes;
    }
    QList<Node> withRole(QAccessible::Role role) {
        QList<Node> found;
        for (const Node& node : tree()) {
            if (node.role == role) found << node;
        }
        return found;
    }

private slots:
    void initTestCase() {
        QAccessible::setActive(true);
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        m_controller = std::make_unique<QmlControllerForStandIns>();
        m_engine = new QQmlApplicationEngine(this);
        m_window = loadScreensWindow(*m_engine);
        QVERIFY(m_window);
        m_model = m_window->property("model").value<QObject*>();
        QVERIFY(m_model);
    }
    // The engine goes before the controller it was handed.
    void cleanupTestCase() {
        delete m_engine;
        m_engine = nullptr;
        m_controller.reset();
    }

    // Every text a sighted player reads is in the tree, with a role for text and its own words.
    void everyVisibleTextIsInTheTree_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("least"); // how many texts the state shows at least
        QTest::newRow("fresh") << "01-fresh" << 10;
        QTest::newRow("downloading") << "02-downloading" << 11;
        QTest::newRow("error with details") << "06-error-details-open" << 12;
        QTest::newRow("reset question") << "12-dialog-reset" << 12;
        QTest::newRow("About sheet") << "13-about" << 15;
    }
    void everyVisibleTextIsInTheTree() {
        QFETCH(QString, state);
        QFETCH(int, least);
        show(state);
        QList<QQuickItem*> texts;
        visibleTexts(m_window->contentItem(), texts);
        QVERIFY2(texts.size() >= least, qPrintable(QString::number(texts.size())));
        const QHash<QObject*, Node> nodes = tree();
        static const QList<QAccessible::Role> textRoles{
            QAccessible::StaticText, QAccessible::Heading, QAccessible::AlertMessage,
            QAccessible::Notification, QAccessible::EditableText};
        for (QQuickItem* item : texts) {
            const QString text = spoken(item->property("text").toString());
            const QString where = item->objectName() + QStringLiteral(": ") + text.left(60);
            QVERIFY2(nodes.contains(item), qPrintable(QStringLiteral("not in the tree: ") + where));
            const Node node = nodes.value(item);
            QVERIFY2(textRoles.contains(node.role), qPrintable(where));
            if (node.role == QAccessible::EditableText) {
                QVERIFY2(!node.name.isEmpty(), qPrintable(where)); // "Error details"
                QCOMPARE(spoken(node.text), text);
            } else {
                QCOMPARE(node.name, text);
            }
        }
    }

    // The bar's description says its level in words with the sizes and speed; it follows the
    // reports at most once a second (the AT-SPI test counts the changes).
    void progressBarCarriesPercentAndDetail() {
        show(QStringLiteral("02-downloading"));
        const QList<Node> bars = withRole(QAccessible::ProgressBar);
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first().name, QStringLiteral("Getting Ares"));
        WAIT_COMPARE(withRole(QAccessible::ProgressBar).value(0).description,
                     QStringLiteral("42%, 33.6 MB of 80 MB \u00B7 4.2 MB/s"));
        m_model->setProperty("fraction", QVariant());
        WAIT_COMPARE(withRole(QAccessible::ProgressBar).value(0).description,
                     QStringLiteral("33.6 MB of 80 MB \u00B7 4.2 MB/s"));
    }

    // Dialogs and the sheet are named by their titles and described by their texts.
    void dialogsAreNamedAndDescribed_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("reset") << "12-dialog-reset" << UiTexts().resetTitle()
                               << UiTexts().resetMessage();
        QTest::newRow("About")
            << "13-about"
            << "About Cartwheel"
            << "Rivvet!64 belongs to its authors (Larkfield, made for the Quillon Game Jam). This "
               "app does not contain the game. It only downloads it from their official page, "
               "and you can get it there yourself:";
    }
    void dialogsAreNamedAndDescribed() {
        QFETCH(QString, state);
        QFETCH(QString, name);
        QFETCH(QString, description);
        show(state);
        const QList<Node> dialogs = withRole(QAccessible::Dialog);
        QCOMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs.first().name, name);
        QCOMPARE(dialogs.first().description, description);
        // Only the dialog and its heading bear the title.
        int named = 0;
        for (const Node& node : tree())
            named += node.name == name ? 1 : 0;
        QCOMPARE(named, 2);
    }

    // An error or a notice that appears is announced: it appears (and the platform bridge
    // reports it showing) as an alert or a notification, which screen readers speak at once.
    // The offscreen platform has no bridge to catch the event itself.
    void errorsAndNoticesAreAnnounced_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("role");
        QTest::newRow("error") << "errorMessage" << int(QAccessible::AlertMessage);
        QTest::newRow("notice") << "notice" << int(QAccessible::Notification);
    }
    void errorsAndNoticesAreAnnounced() {
        QFETCH(QString, field);
        QFETCH(int, role);
        show(QStringLiteral("01-fresh"));
        const auto shownWithRole = [&](const QString& text) {
            for (const Node& node : withRole(QAccessible::Role(role))) {
                if (node.name == text) return true;
            }
            return false;
        };
        const QString text = QStringLiteral("Ares v146 is the newest version.");
        QVERIFY(!shownWithRole(text));
        m_model->setProperty(qPrintable(field), text);
        WAIT_VERIFY(shownWithRole(text));
        m_model->setProperty(qPrintable(field), QVariant());
        WAIT_VERIFY(!shownWithRole(text));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
