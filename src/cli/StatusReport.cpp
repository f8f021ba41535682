#include "cli/StatusReport.h"

#include "app/AppModel.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "platform/OutsideText.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace StatusReport {

namespace {
QJsonValue orNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// Qt escapes only C0 controls; the others a terminal must not see (DEL, C1, separators,
// bidirectional controls) are written as \uXXXX too, so every value arrives as it is.
QString escapeHazards(const QString& json) {
    QString result;
    result.reserve(json.size());
    for (const QChar c : json) {
        if (OutsideText::isHazard(c.unicode()))
            result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
        else
            result += c;
    }
    return result;
}
} // namespace

Emulator emulator(const AppModel& model) {
    if (const auto chosen = model.externalPreference())
        return {QStringLiteral("chosen"), chosen, std::nullopt};
    if (const auto managed = model.locateAres())
        return {QStringLiteral("managed"), managed, model.aresVersion()};
    if (const auto found = AresInstaller::externalApp())
        return {QStringLiteral("found"), found, std::nullopt};
    return {QStringLiteral("none"), std::nullopt, std::nullopt};
}

QString json(const AppModel& model) {
    const Emulator app = emulator(model);
    const QJsonObject report{
        {QStringLiteral("supportFolder"), Paths::support()},
        {QStringLiteral("emulator"), QJsonObject{{QStringLiteral("kind"), app.kind},
                                                 {QStringLiteral("path"), orNull(app.path)},
                                                 {QStringLiteral("version"), orNull(app.version)}}},
        {QStringLiteral("gameStored"), QFileInfo::exists(Paths::inSupport(Paths::gameFileName))},
        {QStringLiteral("fullscreen"), model.fullscreen()}};
    return escapeHazards(QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)));
}

} // namespace StatusReport
