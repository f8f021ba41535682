/*
 * Picks a token from the environment and decides, for each address, whether a request may carry
 * it. tokenFor() makes that decision, and state() asks it too, so what is reported matches what is
 * sent.
 */
#include "install/release/ApiAccess.h"

#include "platform/ServiceAddresses.h"

namespace {

// What a bearer token can be: visible ASCII, no spaces, so that it can never end the header.
bool fitsAHeader(const QByteArray& token) {
    // Bytes outside ASCII fail whether char is signed or not: they are either negative or above
    // 0x7e.
    for (const char c : token) {
        if (c < 0x21 || c > 0x7e) return false;
    }
    return !token.isEmpty();
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(443) == b.port(443);
}

} // namespace

ApiAccess ApiAccess::fromEnvironment(const QProcessEnvironment& env) {
    ApiAccess access;
    access.tokenHost = ServiceAddresses::defaults().githubApi;
    for (const QString& name : {QStringLiteral("GH_TOKEN"), QStringLiteral("GITHUB_TOKEN")}) {
        const QByteArray value = env.value(name).toUtf8();
        if (value.isEmpty()) continue;
        access.variable = name;
        if (fitsAHeader(value))
            access.token = value;
        else
            access.unusable = true;
        // The first variable with a value settles it: an unusable GH_TOKEN is reported, and
        // GITHUB_TOKEN is not tried.
        break;
    }
    return access;
}

ApiAccess ApiAccess::current() {
    return fromEnvironment(QProcessEnvironment::systemEnvironment());
}

std::optional<QByteArray> ApiAccess::tokenFor(const QUrl& url) const {
    if (token.isEmpty() || tokenHost.scheme() != u"https" || !sameOrigin(url, tokenHost))
        return std::nullopt;
    return token;
}

ApiAccess::State ApiAccess::state(const QUrl& api) const {
    // Asked first, because an unusable value leaves the token empty and would otherwise read as
    // None.
    if (unusable) return State::Unusable;
    if (token.isEmpty()) return State::None;
    return tokenFor(api) ? State::InUse : State::OtherHost;
}
