/*
 * Sets the flag before signalling, so a woken reply finds it open.
 */
#include "ReplyGate.h"

void ReplyGate::open() {
    m_open = true;
    emit opened();
}

#include "moc_ReplyGate.cpp"
