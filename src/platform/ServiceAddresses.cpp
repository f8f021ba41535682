/*
 * Works out which addresses the program talks to and keeps the chosen set for the process. resolve
 * starts from the defaults and lays the environment, then the command line, over them; an empty
 * value leaves the layer below in place. The result reaches current() only when a caller passes it
 * to setCurrent.
 */
#include "platform/ServiceAddresses.h"

#include <QRegularExpression>

namespace {

// Built on first use. setCurrent assigns into this same object, so references handed out by
// current() stay valid and show the new addresses.
ServiceAddresses& currentStore() {
    static ServiceAddresses addresses = ServiceAddresses::defaults();
    return addresses;
}

// The last occurrence wins, and an option without a value at the end of the list is ignored. For
// "--linux-releases=a/b" the option has 16 characters, so the text from position 17, "a/b", is the
// value.
QString optionValue(const QStringList& arguments, const QString& option) {
    QString value;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == option && i + 1 < arguments.size())
            value = arguments.at(++i);
        else if (arg.startsWith(option + u'='))
            value = arg.mid(option.size() + 1);
    }
    return value;
}

void override(QUrl& target, const QString& value) {
    if (!value.isEmpty()) target = QUrl(value);
}

// Unset is the common case, and needs no pattern compiled to tell.
void overrideRepository(QString& target, const QString& value) {
    if (!value.isEmpty() && ServiceAddresses::isRepositoryName(value)) target = value;
}

const QString kLinuxReleasesVariable = QStringLiteral("CARTWHEEL_LINUX_RELEASES");

} // namespace

ServiceAddresses ServiceAddresses::defaults() {
    return {QUrl(QStringLiteral("https://api.github.com")),
            QUrl(QStringLiteral("https://larkfield.gamestall.io/rivvet64")),
            QUrl(QStringLiteral("https://ares-emu.net")),
            QStringLiteral("pkgforge-dev/ares-emu-appimage")};
}

ServiceAddresses ServiceAddresses::resolve(const QProcessEnvironment& env,
                                           const QStringList& arguments) {
    // Order decides precedence: each later override that has a value replaces the earlier one. A
    // malformed repository option leaves a valid one from the environment standing.
    ServiceAddresses a = defaults();
    override(a.githubApi, env.value(QStringLiteral("CARTWHEEL_GITHUB_API")));
    override(a.gamePage, env.value(QStringLiteral("CARTWHEEL_GAME_PAGE")));
    override(a.aresSite, env.value(QStringLiteral("CARTWHEEL_ARES_SITE")));
    override(a.githubApi, optionValue(arguments, QStringLiteral("--github-api")));
    override(a.gamePage, optionValue(arguments, QStringLiteral("--game-page")));
    override(a.aresSite, optionValue(arguments, QStringLiteral("--ares-site")));
    overrideRepository(a.linuxReleases, env.value(kLinuxReleasesVariable));
    overrideRepository(a.linuxReleases, optionValue(arguments, QStringLiteral("--linux-releases")));
    return a;
}

// The owner may have 1 to 39 characters and the name 1 to 100. "a/..b" passes while "a/.." does
// not; \z, unlike $, also refuses a trailing newline.
bool ServiceAddresses::isRepositoryName(const QString& text) {
    // GitHub's own rules: an owner of letters, digits and inner hyphens; a name of letters,
    // digits, ".", "-" and "_" that is not "." or "..".
    static const QRegularExpression pattern(QStringLiteral(
        "\\A[A-Za-z0-9](?:[A-Za-z0-9-]{0,37}[A-Za-z0-9])?/(?!\\.\\.?\\z)[A-Za-z0-9._-]{1,100}\\z"));
    return pattern.match(text).hasMatch();
}

QString ServiceAddresses::environmentProblem(const QProcessEnvironment& env) {
    const QString value = env.value(kLinuxReleasesVariable);
    if (value.isEmpty() || isRepositoryName(value)) return {};
    // Both texts go in with one arg call, so a "%1" inside the user's value is not replaced in
    // turn.
    return QStringLiteral("%1 must be OWNER/NAME of a GitHub repository, not \"%2\".")
        .arg(kLinuxReleasesVariable, value);
}

const ServiceAddresses& ServiceAddresses::current() {
    return currentStore();
}

void ServiceAddresses::setCurrent(const ServiceAddresses& addresses) {
    currentStore() = addresses;
}
