#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <optional>

class QNetworkReply;

// Redirects are followed here, one new reply per hop, rather than inside Qt: Qt keeps its
// own reply objects across a redirect, and the read-buffer bound and limits set on the first
// reply did not hold for what followed. Each hop is then a reply of its own with every bound.
namespace Redirect {

// More hops than this end the request as too many redirects.
constexpr int kMaxHops = 20;

// What to send next.
struct Hop {
    QNetworkRequest request;
    QByteArray verb;
    QByteArray body;
};

// Whether `reply`'s headers ask to go elsewhere: a 301, 302, 303, 307 or 308 with a Location.
bool asked(const QNetworkReply* reply);

// The request after `reply`'s redirect, built from `sent` (its headers stay; a 303, and a 301 or
// 302 after a POST, become a GET without the body, as browsers do). Throws PlatformError when
// the address is not http(s), when it leaves https for http, or after `hopsSoFar` reaches
// kMaxHops.
Hop follow(const QNetworkReply* reply, const Hop& sent, int hopsSoFar);

} // namespace Redirect
