/*
 * Caps Qt's global thread pool at one thread, started by an empty task.
 */
#include "FillThreads.h"

#include <QThreadPool>

namespace FillThreads {

void keepOne() {
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->start([] {});
}

} // namespace FillThreads
