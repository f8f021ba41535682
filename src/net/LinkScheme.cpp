/*
 * Compares URL schemes without regard to letter case; a file address counts as not http, so an
 * http link it names is refused.
 */
#include "net/LinkScheme.h"

#include "platform/PlatformError.h"

namespace LinkScheme {

void refuseDowngrade(const QUrl& link, const QUrl& namedBy) {
    const bool plainLink = link.scheme().compare(u"http", Qt::CaseInsensitive) == 0;
    const bool plainReply = namedBy.scheme().compare(u"http", Qt::CaseInsensitive) == 0;
    if (plainLink && !plainReply) throw PlatformError::insecureLink();
}

} // namespace LinkScheme
