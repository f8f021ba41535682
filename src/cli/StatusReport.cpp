#include "cli/StatusReport.h"

#include "app/AppModel.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "platform/Settings.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace StatusReport {

namespace {
QJsonValue orNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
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

std::optional<QString> chosenWithoutCore() {
    const auto chosen = Settings::externalAresPath();
    if (!chosen || !QFileInfo::exists(*chosen) || AresInstaller::hasNintendo64Core(*chosen))
        return std::nullopt;
    return chosen;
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
    return QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact));
}

} // namespace StatusReport
