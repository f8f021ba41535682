#pragma once

#include <QUrl>

// Addresses named inside a reply (the release asset, the store's download link) may be plain
// http only when that reply itself came over http, i.e. when the service address was set to
// http and stayed there: an https answer never sends us to an address others can read or change.
namespace LinkScheme {

// Throws PlatformError::insecureLink() when `link` is http and `namedBy` is not.
void refuseDowngrade(const QUrl& link, const QUrl& namedBy);

} // namespace LinkScheme
