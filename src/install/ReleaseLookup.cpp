/*
 * Asks GitHub for the latest Ares release and picks the macOS archive from its assets. fetchLatest
 * sends the request, decode turns the body into an APIRelease through the typed readers above it,
 * and the first archive with a matching name becomes the result. The readers report a bad reply by
 * throwing Unreadable, which fetchLatest turns into an AppError with the description as details,
 * so Unreadable never leaves this code.
 */
#include "install/AresInstaller.h"

#include "errors/AppError.h"
#include "net/Http.h"
#include "platform/ServiceAddresses.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVariant>
#include <cmath>

namespace AresInstaller {

namespace {

// Qt applies this to a transfer that stops making progress, not to its total length.
constexpr int lookupTimeoutMs = 30'000;

struct APIAsset {
    QString name;
    qint64 size = 0;
    QString browserDownloadURL;
    QString sha256; // empty unless the reply gives a SHA-256 digest
};

struct APIRelease {
    QString tagName;
    QList<APIAsset> assets;
};

// A reply that does not have the shape we read; the text says where and what.
struct Unreadable {
    QString description;
};

QString typeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// Tells an absent key from one holding null: null is returned as a value and then fails the
// caller's type check, so the two give different messages.
QJsonValue member(const QJsonObject& object, const QString& key, const QString& where) {
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw Unreadable{QStringLiteral("No value for the key \"%1\" in %2.").arg(key, where)};
    return *it;
}

// Never returns, so callers can use the value right after their check. A null tag gives "Expected
// a string at the release.tag_name, but found null."
[[noreturn]] void wrongType(const QString& expected, const QString& at, const QJsonValue& found) {
    throw Unreadable{
        QStringLiteral("Expected %1 at %2, but found %3.").arg(expected, at, typeName(found))};
}

QString stringAt(const QJsonObject& object, const QString& key, const QString& where) {
    const QJsonValue v = member(object, key, where);
    if (!v.isString()) wrongType(QStringLiteral("a string"), where + u'.' + key, v);
    return v.toString();
}

// JSON numbers arrive as doubles unless Qt could keep them as 64-bit integers; accept only
// whole values inside the signed 64-bit range.
qint64 int64At(const QJsonObject& object, const QString& key, const QString& where) {
    const QJsonValue v = member(object, key, where);
    const QString at = where + u'.' + key;
    const QString expected = QStringLiteral("an integer that fits in 64 bits");
    if (!v.isDouble()) wrongType(expected, at, v);
    // An integer Qt kept exactly is returned as it is; going through a double would round values
    // beyond 2^53.
    if (v.toVariant().typeId() == QMetaType::LongLong) return v.toInteger();
    const double d = v.toDouble();
    // The lower bound is allowed because -2^63 fits, the upper one is not because 2^63 is one more
    // than the largest qint64 and converting it would be undefined. A size of 1.5 fails the trunc
    // test.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -0x1p63 || d >= 0x1p63)
        throw Unreadable{QStringLiteral("Expected %1 at %2, but found %3.")
                             .arg(expected, at, QString::number(d, 'g', 17))};
    return qint64(d);
}

// "sha256:" and 64 hex digits; anything else (absent, null, another algorithm) is no digest.
QString sha256Of(const QJsonObject& asset) {
    static const QRegularExpression pattern(QStringLiteral("^sha256:([0-9A-Fa-f]{64})$"));
    const QRegularExpressionMatch match = pattern.match(asset.value(u"digest").toString());
    // Lower case gives the digest one spelling, whichever case the reply used.
    return match.hasMatch() ? match.captured(1).toLower() : QString();
}

// Stops at the first fault, so one malformed asset rejects the whole release, even an asset for
// another platform. Only the digest may be missing or odd without failing.
APIRelease decode(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Unreadable{QStringLiteral("The reply is not valid JSON: %1 at byte %2.")
                             .arg(parseError.errorString())
                             .arg(parseError.offset)};
    if (!doc.isObject()) throw Unreadable{QStringLiteral("Expected an object at the top level.")};
    const QJsonObject top = doc.object();
    const QString release = QStringLiteral("the release");

    APIRelease result;
    result.tagName = stringAt(top, QStringLiteral("tag_name"), release);
    const QJsonValue assets = member(top, QStringLiteral("assets"), release);
    if (!assets.isArray()) wrongType(QStringLiteral("an array"), QStringLiteral("assets"), assets);
    const QJsonArray list = assets.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The index goes into the messages: a second asset without a name reads "No value for the
        // key "name" in assets[1]."
        const QString where = QStringLiteral("assets[%1]").arg(i);
        if (!list.at(i).isObject()) wrongType(QStringLiteral("an object"), where, list.at(i));
        const QJsonObject asset = list.at(i).toObject();
        result.assets.append({stringAt(asset, QStringLiteral("name"), where),
                              int64At(asset, QStringLiteral("size"), where),
                              stringAt(asset, QStringLiteral("browser_download_url"), where),
                              sha256Of(asset)});
    }
    return result;
}

bool isMacArchive(const QString& name) {
    return name.startsWith(u"ares-macos") && name.endsWith(u".zip") && !name.contains(u"dSYMs");
}

// Only web addresses are fetched; the reply is outside input.
std::optional<QUrl> webAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    if (url.scheme() != u"https" && url.scheme() != u"http") return std::nullopt;
    return url;
}

} // namespace

QUrl latestURL() {
    QUrl url = ServiceAddresses::current().githubApi;
    QString path = url.path();
    // A base path of "/api/" becomes "/api" and "/" becomes empty, so the joined path has no
    // double slash.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + QStringLiteral("/repos/ares-emulator/ares/releases/latest"));
    return url;
}

// The handle is taken by value so that it lives in the coroutine while the request is awaited.
// What Http::send throws passes through unchanged.
QCoro::Task<AresRelease> fetchLatest(CancelHandle cancel) {
    QNetworkRequest request(latestURL());
    request.setTransferTimeout(lookupTimeoutMs);
    // GitHub's API refuses requests that carry no User-Agent.
    request.setRawHeader("User-Agent", "RivvetPlayer");
    request.setRawHeader("Accept", "application/vnd.github+json");
    const Http::Reply reply =
        co_await Http::send(Http::sharedManager(), request, QByteArrayLiteral("GET"), {}, cancel);

    // A reply without a status is not refused here; its body still has to decode.
    if (reply.status && (*reply.status < 200 || *reply.status > 299))
        throw AppError(
            QStringLiteral("GitHub answered with error %1 when asking for the latest Ares.")
                .arg(*reply.status));

    APIRelease release;
    try {
        release = decode(reply.body);
    } catch (const Unreadable& e) {
        throw AppError(QStringLiteral("Could not read the Ares release list."), e.description);
    }

    for (const APIAsset& asset : std::as_const(release.assets)) {
        if (!isMacArchive(asset.name)) continue;
        // The first matching asset decides, even when its address is unusable.
        if (const auto url = webAddress(asset.browserDownloadURL))
            co_return AresRelease{release.tagName, asset.name, *url, asset.size, asset.sha256};
        // Leads to the same error as finding no archive at all, with the asset names as details.
        break;
    }
    QStringList names;
    for (const APIAsset& asset : std::as_const(release.assets))
        names.append(asset.name);
    throw AppError(
        QStringLiteral("The latest Ares release (%1) has no macOS download.").arg(release.tagName),
        names.join(u'\n'));
}

} // namespace AresInstaller
