#include "game/PageParsing.h"

#include "install/Paths.h"

#include <QChar>
#include <QRegularExpression>
#include <QStringView>

namespace GameDownloader {

namespace {

std::optional<QString> firstCapture(const QRegularExpression& pattern, const QString& text) {
    if (!pattern.isValid()) return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch() || match.capturedStart(1) < 0) return std::nullopt;
    return match.captured(1);
}

bool staysInForm(char32_t c) {
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'-' || c == U'.' || c == U'_' ||
           c == U'~';
}

void appendPercentEncoded(QByteArray& out, char32_t c) {
    static const char hex[] = "0123456789ABCDEF";
    for (const char byte : QString::fromUcs4(&c, 1).toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        out += '%';
        out += hex[b >> 4];
        out += hex[b & 0xF];
    }
}

} // namespace

std::optional<QString> parseCSRF(const QString& page) {
    // Unicode properties: "\s" takes every white-space character (no-break space, line and
    // paragraph separators), not just ASCII ones.
    constexpr auto options =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression nameFirst(
        QStringLiteral(R"re(name="csrf_token"\s+value="([^"]+)")re"), options);
    static const QRegularExpression valueFirst(
        QStringLiteral(R"re(value="([^"]+)"\s+name="csrf_token")re"), options);
    // The name-first order wins wherever it matches, even later in the page.
    if (auto token = firstCapture(nameFirst, page)) return token;
    return firstCapture(valueFirst, page);
}

std::optional<QString> parseUploadID(const QString& page) {
    static const QRegularExpression upload(QStringLiteral(R"re(data-upload_id="(\d+)")re"));
    if (!upload.isValid()) return std::nullopt;
    // Each upload's window is the page between the previous upload attribute and this one; the
    // first window that names the game file picks its upload.
    qsizetype windowStart = 0;
    qsizetype found = 0;
    QString onlyId;
    for (auto it = upload.globalMatch(page); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        ++found;
        onlyId = match.captured(1);
        const QStringView window =
            QStringView(page).mid(windowStart, match.capturedStart(0) - windowStart);
        if (window.contains(Paths::gameFileName, Qt::CaseInsensitive)) return onlyId;
        windowStart = match.capturedEnd(0);
    }
    // A single upload needs no file name; several unnamed ones are ambiguous.
    if (found == 1) return onlyId;
    return std::nullopt;
}

QByteArray formBody(const QString& token) {
    QByteArray encoded;
    for (qsizetype i = 0; i < token.size(); ++i) {
        const QChar unit = token.at(i);
        char32_t c = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < token.size() && token.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(unit, token.at(++i));
        } else if (unit.isSurrogate()) {
            // A lone surrogate has no UTF-8 form to encode; send the token as it is.
            return QByteArrayLiteral("csrf_token=") + token.toUtf8();
        }
        if (staysInForm(c))
            encoded += QString::fromUcs4(&c, 1).toUtf8();
        else
            appendPercentEncoded(encoded, c);
    }
    return QByteArrayLiteral("csrf_token=") + encoded;
}

} // namespace GameDownloader
