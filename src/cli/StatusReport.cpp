/*
 * Gathers the facts of the status report and words some of them, as plain lines or as one JSON
 * object. emulator() and saves() collect values without formatting; json() uses both, and
 * savesLine() turns a collected Saves into text. Both forms judge the GitHub token by
 * ApiAccess::state against the current API address, so they agree on whether it is in use.
 */
#include "cli/StatusReport.h"

#include "app/AppModel.h"
#include "app/Texts.h"
#include "cli/CliTexts.h"
#include "install/AresInstaller.h"
#include "install/Paths.h"
#include "platform/OutsideText.h"
#include "platform/ServiceAddresses.h"
#include "platform/Settings.h"
#include "saves/SaveBackup.h"
#include "saves/SaveFiles.h"
#include "saves/SaveKeeper.h"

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
    // The order of the checks decides the kind: with a preference set, the answer is "chosen" even
    // if a download is there too. Only the managed copy carries a version.
    if (const auto chosen = model.externalPreference())
        return {QStringLiteral("chosen"), chosen, std::nullopt};
    if (const auto managed = model.locateAres())
        return {QStringLiteral("managed"), managed, model.aresVersion()};
    if (const auto found = AresInstaller::externalApp())
        return {QStringLiteral("found"), found, std::nullopt};
    return {QStringLiteral("none"), std::nullopt, std::nullopt};
}

Saves saves(const AppModel& model) {
    Saves report;
    report.where = AresSavesSetting::find(model.locateAres());
    report.files = SaveFiles::liveNames().size();
    // Without files the game stays unset, which json() writes as null.
    if (report.files > 0) report.game = SaveKeeper::liveGame();
    const QList<SaveBackup::Backup> backups = SaveBackup::list();
    // The list is ordered newest first, so its first entry is the last backup.
    if (!backups.isEmpty()) report.lastBackup = backups.first().made;
    return report;
}

QString savesLine(const Saves& saves) {
    using Where = AresSavesSetting::Where;
    // When Ares saves elsewhere, the count and last backup are left out, even if there are some.
    if (saves.where.where == Where::Elsewhere)
        return CliTexts::statusSavesElsewhere.arg(saves.where.folder);
    // An empty string makes statusSaves say that there is no backup yet.
    const QString last = saves.lastBackup
                             ? saves.lastBackup->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                             : QString();
    const QString game =
        saves.game ? Texts::gameName(saves.game->title, saves.game->code) : QString();
    return CliTexts::statusSaves(saves.files, game, last) +
           (saves.where.where == Where::Unknown ? CliTexts::statusSavesUnknown : QString());
}

QString isoTime(const QDateTime& time) {
    // Qt::ISODate writes no offset for a plain local time. Converting to the same offset keeps the
    // clock time and adds it: 14:30:00 two hours ahead of UTC ends in "14:30:00+02:00".
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

std::optional<QString> chosenWithoutCore() {
    const auto chosen = Settings::externalAresPath();
    // Reads the stored setting itself. An unset path, a path that no longer exists and a build
    // that has the core all give no value.
    if (!chosen || !QFileInfo::exists(*chosen) || AresInstaller::hasNintendo64Core(*chosen))
        return std::nullopt;
    return chosen;
}

namespace {
std::optional<QString> tokenInUse(const ApiAccess& access) {
    if (access.state(ServiceAddresses::current().githubApi) != ApiAccess::State::InUse)
        return std::nullopt;
    // Gives the variable's name, so the token itself stays out of the JSON.
    return access.variable;
}
} // namespace

QString json(const AppModel& model) {
    const Emulator app = emulator(model);
    const Saves kept = saves(model);
    const QJsonObject report{
        {QStringLiteral("supportFolder"), Paths::support()},
        {QStringLiteral("emulator"), QJsonObject{{QStringLiteral("kind"), app.kind},
                                                 {QStringLiteral("path"), orNull(app.path)},
                                                 {QStringLiteral("version"), orNull(app.version)}}},
        {QStringLiteral("gameStored"), QFileInfo::exists(Paths::inSupport(Paths::gameFileName))},
        {QStringLiteral("saves"),
         QJsonObject{
             {QStringLiteral("files"), qint64(kept.files)},
             {QStringLiteral("game"),
              kept.game ? QJsonValue(QJsonObject{{QStringLiteral("title"), kept.game->title},
                                                 {QStringLiteral("code"), kept.game->code}})
                        : QJsonValue(QJsonValue::Null)},
             {QStringLiteral("lastBackup"),
              orNull(kept.lastBackup ? std::optional(isoTime(*kept.lastBackup)) : std::nullopt)}}},
        {QStringLiteral("fullscreen"), model.fullscreen()},
        {QStringLiteral("githubToken"), orNull(tokenInUse(ApiAccess::current()))}};
    return escapeHazards(QString::fromUtf8(QJsonDocument(report).toJson(QJsonDocument::Compact)));
}

QString tokenLine(const ApiAccess& access) {
    const QUrl api = ServiceAddresses::current().githubApi;
    switch (access.state(api)) {
    case ApiAccess::State::None:
        // Leaves the switch for the "none" line at the end, which also serves as the return after
        // the switch.
        break;
    case ApiAccess::State::Unusable:
        return CliTexts::statusTokenUnusable.arg(access.variable);
    case ApiAccess::State::OtherHost:
        return CliTexts::statusTokenOtherHost.arg(access.variable, access.tokenHost.toString());
    case ApiAccess::State::InUse:
        return CliTexts::statusTokenInUse.arg(access.variable, access.tokenHost.host());
    }
    return CliTexts::statusTokenNone;
}

} // namespace StatusReport
