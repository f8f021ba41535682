// Download reports become the progress bar's fraction and the detail line under it.
#include "app/AppModel.h"

#include "app/ByteFormat.h"

#include <QCoreApplication>
#include <QPointer>

ProgressCallback AppModel::progressCallback() {
    QPointer<AppModel> model(this);
    const quint64 run = m_progressRun;
    return [model, run](qint64 written, qint64 expected) {
        // Each report is its own unit of work; none is merged on the way. One that arrives
        // after its download's progress has ended (the next stage may have begun) is dropped.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [model, run, written, expected] {
                if (model && model->m_progressRun == run) model->progress(written, expected);
            },
            Qt::QueuedConnection);
    };
}

void AppModel::progress(qint64 written, qint64 expected, Clock::time_point now) {
    const double elapsed = std::chrono::duration<double>(now - m_lastTick).count();
    // The speed is the average since the last computation, at most twice a second.
    if (elapsed >= 0.5) {
        double rate = static_cast<double>(written - m_lastBytes) / elapsed;
        if (rate <= 0) rate = 0;
        m_speedText = QStringLiteral(" \u00B7 ") + ByteFormat::file(static_cast<qint64>(rate)) +
                      QStringLiteral("/s");
        m_lastTick = now;
        m_lastBytes = written;
    }
    if (expected < 1) {
        setFraction(std::nullopt);
        setDetailLine(ByteFormat::file(written) + m_speedText);
    } else {
        setFraction(std::min(static_cast<double>(written) / static_cast<double>(expected), 1.0));
        setDetailLine(ByteFormat::file(written) + QStringLiteral(" of ") +
                      ByteFormat::file(expected) + m_speedText);
    }
}
