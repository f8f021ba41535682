// The window that says why Cartwheel cannot start: the sentence from the texts, readable as
// text by a screen reader, and a Quit button with the focus that Return, Space and Escape
// close it with, wherever Tab has moved the focus.
#include "AccessibleControls.h"
#include "SentenceWindow.h"
#include "app/Texts.h"
#include "support/Patience.h"

#include <QAccessible>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQml/QQmlExtensionPlugin>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Cartwheel_UiPlugin)

namespace {

// The names of the accessible nodes of `role` under `node`.
QStringList namesOf(QAccessibleInterface* node, QAccessible::Role role) {
    QStringList names;
    if (!node) return names;
    if (node->role() == role) names << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i)
        names += namesOf(node->child(i), role);
    return names;
}

} // namespace

class TestSentenceWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;

private slots:
    void initTestCase() {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        AccessibleControls::install();
    }

    void init() {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        QVERIFY(loadSentenceWindow(*m_engine, Texts::noHomeFolder));
        m_window = qobject_cast<QQuickWindow*>(m_engine->rootObjects().value(0));
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window, patienceMs()));
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window, patienceMs()));
    }
    void cleanup() {
        m_window = nullptr;
        m_engine.reset();
    }

    // What the window shows and tells a screen reader: the one sentence, and Quit.
    void showsTheSentence() {
        QCOMPARE(m_window->title(), QStringLiteral("Cartwheel"));
        auto* sentence = m_window->findChild<QQuickItem*>(QStringLiteral("sentence"));
        QVERIFY(sentence);
        QCOMPARE(sentence->property("text").toString(), Texts::noHomeFolder);
        QVERIFY(sentence->isVisible());
        QVERIFY(sentence->height() > 0);
        // The whole sentence lies inside the window, wrapped rather than cut off.
        const QRectF shown = sentence->mapRectToScene(sentence->boundingRect());
        QVERIFY2(
            QRectF(0, 0, m_window->width(), m_window->height()).contains(shown),
            qPrintable(
                QStringLiteral("%1x%2 window").arg(m_window->width()).arg(m_window->height())));
        QVERIFY(sentence->property("implicitWidth").toReal() > sentence->width());

        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(m_window);
        QVERIFY(root);
        QCOMPARE(namesOf(root, QAccessible::StaticText), QStringList{Texts::noHomeFolder});
        QCOMPARE(namesOf(root, QAccessible::Button), QStringList{QStringLiteral("Quit")});
    }

    // Each way out closes the window, as the window's own close button does: the last window
    // closed ends the program (the program's test sees it end).
    void theKeyboardClosesIt_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::newRow("Return") << QList<int>{Qt::Key_Return};
        QTest::newRow("Enter") << QList<int>{Qt::Key_Enter};
        QTest::newRow("Space") << QList<int>{Qt::Key_Space};
        QTest::newRow("Escape") << QList<int>{Qt::Key_Escape};
        QTest::newRow("Tab, then Return") << QList<int>{Qt::Key_Tab, Qt::Key_Return};
        QTest::newRow("Tab twice, then Space")
            << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space};
        QTest::newRow("Tab, then Escape") << QList<int>{Qt::Key_Tab, Qt::Key_Escape};
    }
    void theKeyboardClosesIt() {
        QFETCH(QList<int>, keys);
        QSignalSpy closing(m_window, &QQuickWindow::closing);
        auto* quit = m_window->property("quitButton").value<QQuickItem*>();
        QVERIFY(quit);
        for (int i = 0; i + 1 < keys.size(); ++i) {
            QTest::keyClick(m_window, Qt::Key(keys[i]));
            QVERIFY(m_window->isVisible());
            QCOMPARE(m_window->activeFocusItem(), quit); // the one control keeps the focus
        }
        QCOMPARE(m_window->activeFocusItem(), quit);
        QTest::keyClick(m_window, Qt::Key(keys.last()));
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), patienceMs());
        QCOMPARE(closing.count(), 1); // closed as the player closes it, which ends the program
    }

    // A screen reader's press on Quit closes it as a click does.
    void pressingQuitClosesIt() {
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(m_window);
        QAccessibleInterface* quit = nullptr;
        const std::function<void(QAccessibleInterface*)> find = [&](QAccessibleInterface* node) {
            if (!node || quit) return;
            if (node->role() == QAccessible::Button) quit = node;
            for (int i = 0; i < node->childCount(); ++i)
                find(node->child(i));
        };
        find(root);
        QVERIFY(quit && quit->actionInterface());
        quit->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), patienceMs());
    }
};

QTEST_MAIN(TestSentenceWindow)
#include "tst_sentencewindow.moc"
