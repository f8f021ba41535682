#include "platform/ServiceAddresses.h"

namespace {

ServiceAddresses& currentStore() {
    static ServiceAddresses addresses = ServiceAddresses::defaults();
    return addresses;
}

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

} // namespace

ServiceAddresses ServiceAddresses::defaults() {
    return {QUrl(QStringLiteral("https://api.github.com")),
            QUrl(QStringLiteral("https://larkfield.gamestall.io/rivvet64")),
            QUrl(QStringLiteral("https://ares-emu.net"))};
}

ServiceAddresses ServiceAddresses::resolve(const QProcessEnvironment& env,
                                           const QStringList& arguments) {
    ServiceAddresses a = defaults();
    override(a.githubApi, env.value(QStringLiteral("CARTWHEEL_GITHUB_API")));
    override(a.gamePage, env.value(QStringLiteral("CARTWHEEL_GAME_PAGE")));
    override(a.aresSite, env.value(QStringLiteral("CARTWHEEL_ARES_SITE")));
    override(a.githubApi, optionValue(arguments, QStringLiteral("--github-api")));
    override(a.gamePage, optionValue(arguments, QStringLiteral("--game-page")));
    override(a.aresSite, optionValue(arguments, QStringLiteral("--ares-site")));
    return a;
}

const ServiceAddresses& ServiceAddresses::current() {
    return currentStore();
}

void ServiceAddresses::setCurrent(const ServiceAddresses& addresses) {
    currentStore() = addresses;
}
