// Judging an emulator run when it ends: a normal game, or a failure to run at all.
#include "app/AppModel.h"

#include "app/CommandOutcome.h"
#include "app/Texts.h"
#include "install/AresInstaller.h"

// A shorter run is a failure to start. CARTWHEEL_SHORTEST_NORMAL_RUN=SECONDS sets another
// bound: tests end a fake emulator whenever they like, or want a quick failure judged as one on
// however loaded a machine.
double AppModel::defaultShortestNormalRun() {
    constexpr double kShortestNormalRun = 3.0;
    bool ok = false;
    const double wanted = qEnvironmentVariable("CARTWHEEL_SHORTEST_NORMAL_RUN").toDouble(&ok);
    return ok && wanted >= 0 ? wanted : kShortestNormalRun;
}

namespace {

constexpr int kQuotedLines = 5;

QString firstLines(const QString& text) {
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(0, kQuotedLines).join(u'\n');
}

// A game that ran for a while and ended without a crash; a quiet end with any status counts, as
// ares sets none that means more.
bool normalRun(const LaunchResult& result, double shortestNormalRun) {
    return result.seconds >= shortestNormalRun && !result.crashed() &&
           (result.status == 0 || result.errorText.isEmpty());
}

// Quiet after a normal game; otherwise an error that quotes the emulator. `decides`: this run
// may roll back an update or discard the copy it set aside.
CommandOutcome judgeRun(const LaunchResult& result, bool justUpdated, bool decides,
                        double shortestNormalRun) {
    const bool normal = normalRun(result, shortestNormalRun);
    if (normal) {
        if (decides) AresInstaller::discardOldCopy();
        return {};
    }
    QString message = Texts::stoppedRightAway(result.status);
    const QString quote = firstLines(result.errorText);
    if (!quote.isEmpty()) message += QStringLiteral("\n\n") + quote;
    const bool rolledBack = justUpdated && decides && AresInstaller::rollback();
    message += QStringLiteral("\n\n") + (rolledBack ? Texts::rolledBack : Texts::runBlockedHint);
    return CommandOutcome{.error = AppError(message, result.errorText)};
}

} // namespace

void AppModel::didExit(const LaunchResult& result, bool justUpdated,
                       std::optional<FileIdentity> started) {
    // While another process works on the support folder, "Ares-old" is left as it is and the
    // next run is judged again: the old copy is neither put back nor discarded now.
    const SupportFolderLock lock = endPlayHold();
    const auto saves = lock ? keepSavesAfterRun() : std::nullopt;
    // A run of another copy says nothing about the one in "Ares" now; nor does a run of a copy
    // that an update swapped out while it ran.
    const bool decides = lock && started && started == AresInstaller::installedProgram();
    apply(judgeRun(result, justUpdated, decides,
                   m_shortestNormalRun.value_or(defaultShortestNormalRun()))
              .after(saves));
    emit runEnded();
}
