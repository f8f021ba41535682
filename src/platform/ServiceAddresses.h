#pragma once

#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

// Where the outside services live. Defaults can be replaced by the environment and, above
// that, by command-line options, so users and tests can point the program at another server.
struct ServiceAddresses {
    QUrl githubApi; // scheme and host; the releases path is appended
    QUrl gamePage;  // path ends in "/rivvet64"
    QUrl aresSite;

    static ServiceAddresses defaults();

    // Environment: CARTWHEEL_GITHUB_API, CARTWHEEL_GAME_PAGE, CARTWHEEL_ARES_SITE.
    // Options: --github-api, --game-page, --ares-site (as "--opt URL" or "--opt=URL").
    static ServiceAddresses resolve(const QProcessEnvironment& env, const QStringList& arguments);

    // The addresses the process uses; set once by the entry point (and by tests).
    static const ServiceAddresses& current();
    static void setCurrent(const ServiceAddresses& addresses);
};
