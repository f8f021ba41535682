/*
 * Turns a release tag into display text, with the profile in use choosing the form.
 */
#include "install/release/ReleaseTag.h"

#include "install/PlatformProfile.h"
#include "platform/OutsideText.h"

#include <QRegularExpression>

namespace ReleaseTag {

QString shown(const QString& tag) {
    return PlatformProfile::current().shownTag(tag);
}

QString asIs(const QString& tag) {
    return OutsideText::oneLine(tag);
}

QString shortened(const QString& tag) {
    static const QRegularExpression build(
        QStringLiteral("^(v[0-9][0-9.]*)@([0-9]{4}-[0-9]{2}-[0-9]{2})_[0-9]+$"));
    const QRegularExpressionMatch match = build.match(tag);
    // A tag without the date and number parts ends here; a match skips oneLine() because its
    // captures hold only "v", digits, dots and hyphens.
    if (!match.hasMatch()) return asIs(tag);
    return QStringLiteral("%1 (build of %2)").arg(match.captured(1), match.captured(2));
}

} // namespace ReleaseTag
