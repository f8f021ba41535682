#include "AccessibleControls.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>

void qml_register_types_QtQuick();

namespace AccessibleControls {

namespace {

// True while Qt Quick's own interface for an object is being made.
bool g_making = false;

// The kinds whose announcements need putting right.
bool isControl(QObject* object) {
    return object->inherits("QQuickAbstractButton") || object->inherits("QQuickProgressBar") ||
           object->inherits("QQuickTextEdit") || object->inherits("QQuickDialogButtonBox");
}

// Qt Quick's interface for the item, with the states, role and value above put right.
class ControlInterface : public QAccessibleInterface, public QAccessibleValueInterface {
public:
    ControlInterface(QQuickItem* item, QAccessibleInterface* quick)
        : m_item(item), m_quick(quick), m_quickId(QAccessible::uniqueId(quick)) {
        QObject::connect(item, &QQuickItem::enabledChanged, item, [item] {
            QAccessible::State changed;
            changed.disabled = true;
            changed.focusable = true;
            QAccessibleStateChangeEvent event(item, changed);
            QAccessible::updateAccessibility(&event);
        });
    }
    ~ControlInterface() override {
        // Qt's cache holds Qt Quick's interface too; it goes with this one, unless the cache
        // has already let it go.
        if (QAccessible::accessibleInterface(m_quickId) == m_quick)
            QAccessible::deleteAccessibleInterface(m_quickId);
    }

    bool isValid() const override { return m_item && m_quick->isValid(); }
    QObject* object() const override { return m_item; }
    QWindow* window() const override { return m_quick->window(); }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override {
        return m_quick->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return m_quick->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return m_quick->childAt(x, y); }
    QAccessibleInterface* parent() const override { return m_quick->parent(); }
    QAccessibleInterface* child(int index) const override { return m_quick->child(index); }
    int childCount() const override { return m_quick->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return m_quick->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return m_quick->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { m_quick->setText(t, text); }
    QRect rect() const override { return m_quick->rect(); }
    QColor foregroundColor() const override { return m_quick->foregroundColor(); }
    QColor backgroundColor() const override { return m_quick->backgroundColor(); }

    QAccessible::Role role() const override {
        // A row of answers, which Qt Quick Controls announce as a page tab list.
        if (m_item && m_item->inherits("QQuickDialogButtonBox")) return QAccessible::Grouping;
        bool set = false;
        const int announced = m_item ? m_item->property("announcedRole").toInt(&set) : 0;
        return set ? QAccessible::Role(announced) : m_quick->role();
    }

    QAccessible::State state() const override {
        QAccessible::State state = m_quick->state();
        if (m_item && !m_item->isEnabled()) {
            state.disabled = true;
            state.focusable = false;
            state.focused = false;
        }
        // A text the player can select and copy but not change.
        if (m_item && m_item->property("readOnly").toBool()) {
            state.editable = false;
            state.readOnly = true;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && isProgressBar())
            return static_cast<QAccessibleValueInterface*>(this);
        return m_quick->interface_cast(type);
    }

    // A progress bar's value: its level from `from` to `to`; while indeterminate, none (0 of 0).
    QVariant currentValue() const override {
        return indeterminate() ? 0.0 : m_item->property("value").toDouble();
    }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override {
        return indeterminate() ? 0.0 : m_item->property("to").toDouble();
    }
    QVariant minimumValue() const override {
        return indeterminate() ? 0.0 : m_item->property("from").toDouble();
    }
    QVariant minimumStepSize() const override { return 0.0; }

private:
    bool isProgressBar() const { return m_item && m_item->inherits("QQuickProgressBar"); }
    bool indeterminate() const { return m_item->property("indeterminate").toBool(); }

    QPointer<QQuickItem> m_item;
    QAccessibleInterface* m_quick;
    QAccessible::Id m_quickId;
};

QAccessibleInterface* makeInterface(const QString&, QObject* object) {
    // Qt Quick makes interfaces before anyone listens; those are put right when someone does.
    if (g_making || !QAccessible::isActive()) return nullptr;
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!item || !isControl(item)) return nullptr;
    // Qt Quick's own interface, from the factories after this one.
    g_making = true;
    QAccessibleInterface* quick = QAccessible::queryAccessibleInterface(object);
    g_making = false;
    if (!quick) return nullptr;
    return new ControlInterface(item, quick);
}

// The controls' interfaces that Qt Quick made while nobody listened go, so that the next
// question about a control makes its interface here.
void dropUnmade(QQuickItem* item) {
    if (isControl(item)) {
        QAccessibleInterface* made = QAccessible::queryAccessibleInterface(item);
        if (made && !dynamic_cast<ControlInterface*>(made))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
    for (QQuickItem* child : item->childItems())
        dropUnmade(child);
}

class WhenActive : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override {
        if (!active) return;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (auto* quick = qobject_cast<QQuickWindow*>(window)) dropUnmade(quick->contentItem());
        }
    }
};

} // namespace

void install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Qt Quick installs its factory when its types are registered; installing a factory twice
    // keeps the first place, so a later import of Qt Quick leaves this one in front.
    qml_register_types_QtQuick();
    QAccessible::installFactory(makeInterface);
    static WhenActive observer;
    QAccessible::installActivationObserver(&observer);
}

} // namespace AccessibleControls
