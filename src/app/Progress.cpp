// Download reports reach the progress meter on the main thread, one unit of work each.
#include "app/AppModel.h"

#include <QCoreApplication>
#include <QPointer>

ProgressCallback AppModel::progressCallback() {
    QPointer<AppModel> model(this);
    const quint64 run = m_meter.run();
    return [model, run](qint64 written, qint64 expected) {
        // None is merged on the way. One that arrives after its download's progress has ended
        // (the next stage may have begun) is dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, run, written, expected] {
                if (model && model->m_meter.run() == run) model->progress(written, expected);
            },
            Qt::QueuedConnection);
    };
}

void AppModel::progress(qint64 written, qint64 expected, Clock::time_point now) {
    m_meter.report(written, expected, now);
    publishProgress();
}
