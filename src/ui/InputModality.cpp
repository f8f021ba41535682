/*
 * Watches events across the application through a filter on the application object and keeps one
 * flag, signalled only when it flips.
 */
#include "InputModality.h"

#include <QCoreApplication>
#include <QEvent>

InputModality::InputModality(QObject* parent) : QObject(parent) {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

bool InputModality::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        set(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        set(false);
        break;
    default:
        break;
    }
    // The base filter returns false, so the presses noted here still reach their receivers.
    return QObject::eventFilter(watched, event);
}

void InputModality::set(bool keyboard) {
    if (keyboard == m_keyboard) return;
    m_keyboard = keyboard;
    emit keyboardChanged();
}

#include "moc_InputModality.cpp"
