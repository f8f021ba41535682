#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <functional>
#include <optional>

// Shows that the event loop kept turning while something was outstanding, by events alone: an
// event posted now must be delivered while `outstanding` still holds. A caller that blocks,
// or runs a loop of its own until the answer comes, hands the event over only once the
// answer is in (or never), so `outstanding` no longer holds at delivery. Post it before the
// call under test, and let `outstanding` include "the call has returned" to rule out a nested
// loop inside the call.
class EventLoopChecker : public QObject {
public:
    explicit EventLoopChecker(std::function<bool()> outstanding)
        : m_outstanding(std::move(outstanding)) {
        QCoreApplication::postEvent(this, new QEvent(kProbe));
    }

    bool delivered() const { return m_heldAtDelivery.has_value(); }
    // Whether `outstanding` held when the event arrived (false before it arrived).
    bool deliveredWhileOutstanding() const { return m_heldAtDelivery.value_or(false); }

protected:
    bool event(QEvent* e) override {
        if (e->type() != kProbe) return QObject::event(e);
        m_heldAtDelivery = m_outstanding();
        return true;
    }

private:
    static inline const QEvent::Type kProbe = QEvent::Type(QEvent::registerEventType());
    std::function<bool()> m_outstanding;
    std::optional<bool> m_heldAtDelivery;
};
