#include "cli/TerminalProgress.h"

#include "app/AppModel.h"
#include "cli/TerminalText.h"

#include <cstdio>

namespace {
constexpr int kBarWidth = 24;
}

TerminalProgress::TerminalProgress(AppModel* model, QObject* parent)
    : QObject(parent), m_model(model) {
    connect(model, &AppModel::fractionChanged, this, &TerminalProgress::draw);
    connect(model, &AppModel::detailLineChanged, this, &TerminalProgress::draw);
}

void TerminalProgress::draw() {
    if (!m_model->canCancel()) return;
    QString bar;
    if (const auto fraction = m_model->fraction()) {
        const int filled = static_cast<int>(*fraction * kBarWidth);
        bar = QString(filled, u'#') + QString(kBarWidth - filled, u'.');
    } else {
        bar = QString(kBarWidth, u'~');
    }
    // The bar's own escapes stay; the detail line is cleaned like every printed text.
    const QString line =
        QStringLiteral("\r\033[K[%1] %2").arg(bar, TerminalText::clean(m_model->detailLine()));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    m_shown = true;
}

void TerminalProgress::clear() {
    if (!m_shown) return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_shown = false;
}

#include "moc_TerminalProgress.cpp"
