/*
 * Chains a filter ahead of Qt's current message handler, matching on both severity and text
 * prefix.
 */
#include "platform/QtNoise.h"

#include <QString>
#include <QtGlobal>

namespace QtNoise {

namespace {

QtMessageHandler g_previous = nullptr;

void filter(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg &&
        message.startsWith(u"QNetworkReplyImplPrivate::error: Internal problem"))
        return;
    if (g_previous) g_previous(type, context, message);
}

} // namespace

void quiet() {
    // A second install would return filter itself as the previous handler, and forwarding would
    // then recurse endlessly.
    if (g_previous) return;
    g_previous = qInstallMessageHandler(filter);
}

} // namespace QtNoise
