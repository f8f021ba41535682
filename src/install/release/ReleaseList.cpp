/*
 * Turns the JSON reply about one release into an APIRelease, or throws Unreadable with a message
 * that says what is wrong and, for a bad value, where it sits. decode() walks the reply from the
 * top and reads each field through helpers that check presence first and type second. They receive
 * the position so far as text, empty at the top level, to build paths such as "assets[2].size".
 */
#include "install/release/ReleaseList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QVariant>
#include <cmath>

namespace ReleaseList {

namespace {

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

// "tag_name", "assets[2].size": where a value sits in the reply.
QString pathOf(const QString& where, const QString& key) {
    return where.isEmpty() ? key : where + u'.' + key;
}

// An absent key and a null value fail differently: without "name" the message is that there is no
// value for the key, while a null name passes here and the caller reports "Expected a string at
// assets[0].name, but found null."
QJsonValue member(const QJsonObject& object, const QString& key, const QString& where) {
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw Unreadable{QStringLiteral("No value for the key \"%1\" in %2.")
                             .arg(key, where.isEmpty() ? QStringLiteral("the release") : where)};
    return *it;
}

[[noreturn]] void unexpected(const QString& expected, const QString& at, const QString& found) {
    throw Unreadable{QStringLiteral("Expected %1 at %2, but found %3.").arg(expected, at, found)};
}

[[noreturn]] void wrongType(const QString& expected, const QString& at, const QJsonValue& found) {
    unexpected(expected, at, typeName(found));
}

QString stringAt(const QJsonObject& object, const QString& key, const QString& where) {
    const QJsonValue v = member(object, key, where);
    if (!v.isString()) wrongType(QStringLiteral("a string"), pathOf(where, key), v);
    return v.toString();
}

// JSON numbers arrive as doubles unless Qt could keep them as 64-bit integers; accept only
// whole values inside the signed 64-bit range.
qint64 int64At(const QJsonObject& object, const QString& key, const QString& where) {
    const QJsonValue v = member(object, key, where);
    const QString at = pathOf(where, key);
    const QString expected = QStringLiteral("an integer that fits in 64 bits");
    if (!v.isDouble()) wrongType(expected, at, v);
    // Whole numbers kept as 64-bit integers are returned before any use of double, which cannot
    // hold every integer above 2^53: 9007199254740993 would become 9007199254740992.
    if (v.toVariant().typeId() == QMetaType::LongLong) return v.toInteger();
    const double d = v.toDouble();
    // The bounds differ on purpose: -2^63 is a valid qint64, but 2^63 is one more than the
    // largest, and converting it would be undefined. A size of 1.5 fails because trunc gives 1.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -0x1p63 || d >= 0x1p63)
        unexpected(expected, at, QString::number(d, 'g', 17));
    return qint64(d);
}

// A digest that names sha256 (in either letter case, wherever it stands) must be "sha256:" and
// 64 hex digits: a file is never let through on a digest we could not read. Absent, null, of
// another type or of another algorithm, there is no digest.
QString sha256Of(const QJsonObject& asset, const QString& where) {
    // toString() gives an empty string for a missing or non-string value, which then leaves
    // through the next line as no digest.
    const QString digest = asset.value(u"digest").toString();
    // Spaces are trimmed for this test only. A digest of " sha256:" and 64 digits therefore counts
    // as SHA-256 but fails the pattern below and throws, while one starting with "sha512:" is
    // passed over.
    if (!digest.trimmed().startsWith(u"sha256", Qt::CaseInsensitive)) return {};
    static const QRegularExpression pattern(QStringLiteral("^sha256:([0-9A-Fa-f]{64})$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(digest);
    if (!match.hasMatch())
        throw Unreadable{QStringLiteral("The SHA-256 digest at %1 is not \"sha256:\" and 64 "
                                        "hexadecimal digits.")
                             .arg(pathOf(where, QStringLiteral("digest")))};
    // Hex digits may come in either case; lower case is the form AresRelease promises for its
    // sha256.
    return match.captured(1).toLower();
}

} // namespace

APIRelease decode(const QByteArray& body) {
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Unreadable{QStringLiteral("The reply is not valid JSON: %1 at byte %2.")
                             .arg(parseError.errorString())
                             .arg(parseError.offset)};
    // Valid JSON can still be an array at the top, which has no tag_name to look up.
    if (!doc.isObject()) throw Unreadable{QStringLiteral("Expected an object at the top level.")};
    const QJsonObject top = doc.object();

    APIRelease result;
    // The tag is kept exactly as received; trimming serves only the emptiness check that follows,
    // so " v148" keeps its space.
    result.tagName = stringAt(top, QStringLiteral("tag_name"), {});
    // A release without a name could never be told apart from the one installed.
    if (result.tagName.trimmed().isEmpty())
        throw Unreadable{QStringLiteral("The tag_name of the release is empty.")};
    const QJsonValue assets = member(top, QStringLiteral("assets"), {});
    if (!assets.isArray()) wrongType(QStringLiteral("an array"), QStringLiteral("assets"), assets);
    const QJsonArray list = assets.toArray();
    // One malformed asset rejects the whole reply, even if it is a build for another platform. An
    // empty list is accepted and gives a release with no assets.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("assets[%1]").arg(i);
        if (!list.at(i).isObject()) wrongType(QStringLiteral("an object"), where, list.at(i));
        const QJsonObject asset = list.at(i).toObject();
        // Braces evaluate their items from left to right, so when several fields are bad the name
        // is reported before the size. The values are matched by position.
        result.assets.append({stringAt(asset, QStringLiteral("name"), where),
                              int64At(asset, QStringLiteral("size"), where),
                              stringAt(asset, QStringLiteral("browser_download_url"), where),
                              sha256Of(asset, where)});
    }
    return result;
}

} // namespace ReleaseList
