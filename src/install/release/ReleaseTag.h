#pragma once

#include <QString>

// How a release tag reads where the player sees it. The default Linux repository tags the
// builds it republishes every two weeks "{ares version}@{date}_{epoch}"
// ("v148@2026-08-16_1786894023"); on Linux such a tag is shown as "v148 (build of
// 2026-08-16)". Every record, the JSON status and every comparison keep the whole tag. A tag
// comes from a server, so what is shown is always one line (OutsideText::oneLine).
namespace ReleaseTag {

// As the platform profile in use shows it: one of the two below.
QString shown(const QString& tag);
// The tag as it is.
QString asIs(const QString& tag);
// A build tag of the Linux repository shortened; any other tag as it is.
QString shortened(const QString& tag);

} // namespace ReleaseTag
