/*
 * Raises the flag before emitting, so connected slots already see isCancelled() true.
 */
#include "errors/Cancellation.h"

void CancelToken::cancel() {
    if (m_cancelled) return;
    m_cancelled = true;
    emit cancelled();
}

#include "moc_Cancellation.cpp"
