/*
 * Turns a release tag into one line of text for display, shortening Linux build tags of one exact
 * form.
 */
#include "install/ReleaseTag.h"

#include "install/PlatformProfile.h"
#include "platform/OutsideText.h"

#include <QRegularExpression>

namespace ReleaseTag {

QString shown(const QString& tag) {
    return shown(tag, PlatformProfile::current().flavor);
}

QString shown(const QString& tag, PlatformFlavor flavor) {
    if (flavor != PlatformFlavor::Linux) return OutsideText::oneLine(tag);
    // "v1.2@2000-01-02_3" is shown as "v1.2 (build of 2000-01-02)". The pattern covers the whole
    // tag, so "v1.2-rc1@2000-01-02_3" is not shortened.
    static const QRegularExpression build(
        QStringLiteral("^(v[0-9][0-9.]*)@([0-9]{4}-[0-9]{2}-[0-9]{2})_[0-9]+$"));
    const QRegularExpressionMatch match = build.match(tag);
    if (!match.hasMatch()) return OutsideText::oneLine(tag);
    return QStringLiteral("%1 (build of %2)").arg(match.captured(1), match.captured(2));
}

} // namespace ReleaseTag
