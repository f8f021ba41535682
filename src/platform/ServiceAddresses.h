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
    QString linuxReleases; // "OWNER/NAME" of the GitHub repository that publishes Linux builds

    // Whether `text` can name a GitHub repository: OWNER/NAME, nothing that could change the
    // request path.
    static bool isRepositoryName(const QString& text);

    static ServiceAddresses defaults();

    // Environment: CARTWHEEL_GITHUB_API, CARTWHEEL_GAME_PAGE, CARTWHEEL_ARES_SITE,
    // CARTWHEEL_LINUX_RELEASES. Options: --github-api, --game-page, --ares-site,
    // --linux-releases (as "--opt VALUE" or "--opt=VALUE"). A repository that is not OWNER/NAME
    // is left out here; environmentProblem and the option parser report it.
    static ServiceAddresses resolve(const QProcessEnvironment& env, const QStringList& arguments);
    // A usage error for an environment value that cannot be used, or empty.
    static QString environmentProblem(const QProcessEnvironment& env);

    // The addresses the process uses; set once by the entry point (and by tests).
    static const ServiceAddresses& current();
    static void setCurrent(const ServiceAddresses& addresses);
};
