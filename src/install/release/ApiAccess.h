#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>
#include <optional>

// The player's own GitHub token, an opt-in: GitHub allows 60 requests an hour without one,
// shared by everyone behind one address. Read from GH_TOKEN, else GITHUB_TOKEN (the order of
// GitHub's own command line), and sent as "Authorization: Bearer …" on the release-list request
// to `tokenHost` only, over https: never when the API address is another, never after a
// redirect, never with a download. The token itself is never shown, logged or stored.
struct ApiAccess {
    QByteArray token;      // empty: no usable token
    QString variable;      // where it came from, or where an unusable one is set
    bool unusable = false; // set, but not something a header can carry (spaces, control bytes)
    QUrl tokenHost;        // scheme, host and port the token may go to

    // The token of `env`, for the default GitHub API host.
    static ApiAccess fromEnvironment(const QProcessEnvironment& env);
    // The token of this process's environment.
    static ApiAccess current();

    // The token, when a request for `url` may carry it.
    std::optional<QByteArray> tokenFor(const QUrl& url) const;
    enum class State {
        None,      // no token set
        Unusable,  // set, but not a token a header can carry: none is sent
        OtherHost, // set, but the API address in use is not `tokenHost`: none is sent
        InUse,     // sent with the release-list request
    };
    State state(const QUrl& api) const;
};
