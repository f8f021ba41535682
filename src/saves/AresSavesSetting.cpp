/*
 * Finds out from the emulator's settings.bml where it keeps saves. find tries the file beside the
 * program, then the one in the user's data folder, and lets the first that exists decide.
 * savesValue scans that file line by line, using indentation alone to tell sections from their
 * children.
 */
#include "saves/AresSavesSetting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace AresSavesSetting {

namespace {

const QString kSettingsName = QStringLiteral("settings.bml");

// A bundle's program lies in Contents/MacOS; any other emulator is the program file itself.
QString besideProgram(const QString& app) {
    // A plain file whose name ends in ".app" is treated as the program itself.
    if (app.endsWith(QStringLiteral(".app")) && QFileInfo(app).isDir())
        return app + QStringLiteral("/Contents/MacOS/") + kSettingsName;
    return QFileInfo(app).absolutePath() + u'/' + kSettingsName;
}

QString inUserData() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/ares/") + kSettingsName;
}

int indentOf(const QByteArray& line) {
    int n = 0;
    while (n < line.size() && (line.at(n) == ' ' || line.at(n) == '\t'))
        ++n;
    return n;
}

// A node line "Name", "Name: value", "Name=value" or "Name=\"value\"": its name and value.
std::pair<QByteArray, QByteArray> node(const QByteArray& line) {
    // The name ends at the first ':', '=' or space, so a later colon stays in the value: "Saves:
    // a:b" gives "Saves" and "a:b". Quotes are stripped only in the "=" form.
    const QByteArray text = line.trimmed();
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != ':' && text.at(end) != '=' && text.at(end) != ' ')
        ++end;
    const QByteArray name = text.left(end);
    QByteArray value;
    if (end < text.size() && text.at(end) == ':') {
        value = text.mid(end + 1).trimmed();
    } else if (end < text.size() && text.at(end) == '=') {
        value = text.mid(end + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
    }
    return {name, value};
}

} // namespace

QString savesValue(const QByteArray& bml) {
    bool inPaths = false;
    int childIndent = -1;
    for (QByteArray line : bml.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        // Skipped before the indent is measured; otherwise an unindented comment would end the
        // Paths section.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith("//")) continue;
        const int indent = indentOf(line);
        const auto [name, value] = node(line);
        if (indent == 0) {
            inPaths = name == "Paths";
            childIndent = -1;
            continue;
        }
        if (!inPaths) continue;
        if (childIndent < 0) childIndent = indent; // the first child sets the children's depth
        // With "Paths" followed by a child indented by 2, a "Saves" indented by 4 belongs to a
        // deeper node and is passed over.
        if (indent == childIndent && name == "Saves") return QString::fromUtf8(value);
    }
    return {};
}

Answer find(const std::optional<QString>& app) {
    QStringList candidates;
    if (app) candidates << besideProgram(*app);
    candidates << inUserData();
    for (const QString& path : candidates) {
        // Only a missing file leads on to the next candidate. One that exists but cannot be opened
        // answers Unknown, and one without a Saves value answers BesideGame, even if the other
        // file names a folder.
        if (!QFileInfo::exists(path)) continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return {Where::Unknown, QString(), path};
        const QString folder = savesValue(file.readAll());
        if (folder.isEmpty()) return {Where::BesideGame, QString(), path};
        return {Where::Elsewhere, folder, path};
    }
    return {};
}

} // namespace AresSavesSetting
