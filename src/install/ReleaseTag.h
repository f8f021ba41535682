#pragma once

#include "platform/PlatformFlavor.h"

#include <QString>

// How a release tag reads where the player sees it. The default Linux repository tags the
// builds it republishes every two weeks "{ares version}@{date}_{epoch}"
// ("v148@2026-08-16_1786894023"); on Linux such a tag is shown as "v148 (build of
// 2026-08-16)". Every record, the JSON status and every comparison keep the whole tag. A tag
// comes from a server, so what is shown is always one line (OutsideText::oneLine).
namespace ReleaseTag {

// With the profile in use, or the flavor given.
QString shown(const QString& tag);
QString shown(const QString& tag, PlatformFlavor flavor);

} // namespace ReleaseTag
