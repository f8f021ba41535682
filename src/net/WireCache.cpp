/*
 * Works out from HTTP's caching headers when a kept answer may be used, and what is stored with a
 * new one. A request starts at lookUp; a stale entry goes through conditionsFor to become a
 * conditional request, and a 304 to it through confirmed. A fresh 200 goes through toKeep. Both
 * toKeep and confirmed take the end of freshness from expiration, and lookUp compares the stored
 * result with its own `now`. The code holds no state between calls and reads no clock.
 */
#include "net/WireCache.h"

#include <QNetworkCacheMetaData>

namespace WireCache {

namespace {

// Headers about this one connection, which a kept answer does not repeat.
bool isHopByHop(const QByteArray& name) {
    // Spelled in lower case, since the name is lowered before the search.
    static const QByteArrayList hopByHop = {"connection",        "keep-alive", "proxy-connection",
                                            "transfer-encoding", "te",         "trailer",
                                            "upgrade",           "set-cookie"};
    return hopByHop.contains(name.toLower());
}

// The first header of that name wins; a missing header and an empty one both come back empty.
QByteArray valueOf(const Headers& headers, QByteArrayView name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// The Cache-Control directives, names lowered, with their values (max-age=600 → "600").
QList<QPair<QByteArray, QByteArray>> directives(const Headers& headers) {
    QList<QPair<QByteArray, QByteArray>> found;
    // Repeated Cache-Control headers are read as one list, so a no-store in the second counts as
    // much as one in the first.
    for (const auto& [key, value] : headers) {
        if (key.compare("Cache-Control", Qt::CaseInsensitive) != 0) continue;
        for (const QByteArray& part : value.split(',')) {
            const qsizetype equals = part.indexOf('=');
            const QByteArray name = (equals < 0 ? part : part.left(equals)).trimmed().toLower();
            QByteArray argument = equals < 0 ? QByteArray() : part.mid(equals + 1).trimmed();
            // A quoted argument counts like a bare one: max-age="600" also gives 600.
            if (argument.startsWith('"') && argument.endsWith('"') && argument.size() >= 2)
                argument = argument.mid(1, argument.size() - 2);
            if (!name.isEmpty()) found.append({name, argument});
        }
    }
    return found;
}

// `name` must be in lower case, as directives() stores it. Arguments are ignored, so no-cache with
// a field list counts as a plain no-cache.
bool has(const QList<QPair<QByteArray, QByteArray>>& found, QByteArrayView name) {
    for (const auto& directive : found)
        if (directive.first == name) return true;
    return false;
}

std::optional<qint64> seconds(const QList<QPair<QByteArray, QByteArray>>& found,
                              QByteArrayView name) {
    for (const auto& [key, value] : found) {
        if (key != name) continue;
        bool ok = false;
        const qint64 s = value.toLongLong(&ok);
        // A negative or unreadable number is passed over as if the directive were absent, which
        // lets expiration fall back on Expires.
        if (ok && s >= 0) return s;
    }
    return std::nullopt;
}

// A missing date and an unreadable one both come back invalid; a caller that must tell them apart
// looks at the raw value.
QDateTime httpDate(const QByteArray& value) {
    if (value.isEmpty()) return {};
    QDateTime date = QDateTime::fromString(QString::fromLatin1(value.trimmed()), Qt::RFC2822Date);
    return date.isValid() ? date.toUTC() : QDateTime();
}

// When the answer with these headers, received `now`, stops being fresh; invalid when it must
// be confirmed every time.
QDateTime expiration(const Headers& headers, const QDateTime& now) {
    const auto found = directives(headers);
    if (has(found, "no-cache") || has(found, "no-store")) return {};
    const QDateTime date = httpDate(valueOf(headers, "Date"));
    // Its age when it reached us: the time since the server dated it, or the Age it says.
    qint64 age = date.isValid() ? qMax<qint64>(0, date.secsTo(now)) : 0;
    bool ageOk = false;
    const qint64 said = valueOf(headers, "Age").trimmed().toLongLong(&ageOk);
    if (ageOk && said > age) age = said;
    // max-age wins over Expires, which is read only when no usable max-age was given.
    std::optional<qint64> lifetime = seconds(found, "max-age");
    if (!lifetime) {
        const QDateTime expires = httpDate(valueOf(headers, "Expires"));
        if (!valueOf(headers, "Expires").isEmpty() && !expires.isValid()) return {}; // "0"
        // Expires is measured from the server's own Date where there is one, so a difference
        // between the two clocks does not change the lifetime.
        if (expires.isValid())
            lifetime = qMax<qint64>(0, date.isValid() ? date.secsTo(expires) : now.secsTo(expires));
    }
    // Example: dated 100 seconds ago with Age 30 makes the age 100; with max-age=600 the answer
    // stays fresh for 500 seconds more. With max-age=60 it is stale on arrival and gets no date.
    if (!lifetime || *lifetime <= age) return {};
    return now.addSecs(*lifetime - age);
}

QNetworkCacheMetaData::RawHeaderList keptHeaders(const Headers& headers) {
    QNetworkCacheMetaData::RawHeaderList kept;
    for (const auto& header : headers)
        if (!isHopByHop(header.first)) kept.append(header);
    return kept;
}

} // namespace

Use lookUp(QAbstractNetworkCache* cache, const QNetworkRequest& request, const QByteArray& verb,
           const QDateTime& now) {
    if (!cache || verb != "GET") return {};
    const auto control =
        request
            .attribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork)
            .toInt();
    // Not even conditions are wanted here, so the entry is not handed back at all.
    if (control == QNetworkRequest::AlwaysNetwork) return {};
    const QNetworkCacheMetaData kept = cache->metaData(request.url());
    if (!kept.isValid()) return {};
    const bool prefersCache =
        control == QNetworkRequest::PreferCache || control == QNetworkRequest::AlwaysCache;
    // An entry without an expiry date is still returned, but must be confirmed first. A request
    // that prefers the cache takes it however old it is.
    const QDateTime expires = kept.expirationDate();
    return {kept, prefersCache || (expires.isValid() && now < expires)};
}

// Both conditions are sent when the kept answer has both validators. The list is empty when it has
// neither, and then the server has nothing to compare.
Headers conditionsFor(const QNetworkCacheMetaData& kept) {
    Headers conditions;
    Headers headers;
    for (const auto& header : kept.rawHeaders())
        headers.append(header);
    const QByteArray etag = valueOf(headers, "ETag");
    if (!etag.isEmpty()) conditions.append({"If-None-Match", etag});
    const QByteArray lastModified = valueOf(headers, "Last-Modified");
    if (!lastModified.isEmpty()) conditions.append({"If-Modified-Since", lastModified});
    return conditions;
}

bool forbidsKeeping(const Headers& headers) {
    return has(directives(headers), "no-store");
}

std::optional<QNetworkCacheMetaData> toKeep(const QNetworkRequest& request, const QByteArray& verb,
                                            int status, const QByteArray& reason,
                                            const Headers& headers, const QDateTime& now) {
    // A 304 does not pass here: it renews an existing entry through confirmed.
    if (verb != "GET" || status != 200 || forbidsKeeping(headers)) return std::nullopt;
    if (!request.attribute(QNetworkRequest::CacheSaveControlAttribute, true).toBool())
        return std::nullopt;
    // Kept for one variant only: an answer that varies with every request is not kept at all.
    if (valueOf(headers, "Vary").trimmed() == "*") return std::nullopt;
    QNetworkCacheMetaData meta;
    meta.setUrl(request.url());
    meta.setRawHeaders(keptHeaders(headers));
    // May be invalid, which does not stop the answer from being kept: lookUp then asks for
    // confirmation on each use.
    meta.setExpirationDate(expiration(headers, now));
    meta.setLastModified(httpDate(valueOf(headers, "Last-Modified")));
    meta.setSaveToDisk(true);
    // Status and reason are not among the raw headers, so they are stored as attributes beside
    // them.
    QNetworkCacheMetaData::AttributesMap attributes;
    attributes.insert(QNetworkRequest::HttpStatusCodeAttribute, status);
    attributes.insert(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(reason));
    meta.setAttributes(attributes);
    return meta;
}

QNetworkCacheMetaData confirmed(const QNetworkCacheMetaData& kept, const Headers& headers,
                                const QDateTime& now) {
    // The 304's headers replace the kept ones of the same names (its ETag, Date, Cache-Control),
    // all others stay; the body's own (Content-Length, Content-Type) are the kept ones.
    QNetworkCacheMetaData::RawHeaderList merged = kept.rawHeaders();
    // Removal is finished before anything is appended. In a single loop, the second of two headers
    // with the same name in the 304 would remove the first one just added.
    for (const auto& header : keptHeaders(headers)) {
        const QByteArray name = header.first.toLower();
        if (name == "content-length" || name == "content-type" || name == "content-encoding")
            continue;
        merged.removeIf([&](const auto& old) { return old.first.toLower() == name; });
    }
    for (const auto& header : keptHeaders(headers)) {
        const QByteArray name = header.first.toLower();
        if (name == "content-length" || name == "content-type" || name == "content-encoding")
            continue;
        merged.append(header);
    }
    // The copy carries over what a 304 does not change here, such as the address and the stored
    // status, which stays 200.
    QNetworkCacheMetaData renewed = kept;
    renewed.setRawHeaders(merged);
    Headers all;
    for (const auto& header : merged)
        all.append(header);
    // Counted from the merged headers, because a 304 may leave out Cache-Control. Example: a kept
    // max-age=600 with a new Date equal to `now` gives 600 fresh seconds again, while the old Date
    // could leave the entry stale.
    renewed.setExpirationDate(expiration(all, now));
    return renewed;
}

} // namespace WireCache
