// Judging an emulator run when it ends: a normal game, or a failure to run at all.
#include "app/AppModel.h"

#include "app/Texts.h"
#include "install/AresInstaller.h"

namespace {

constexpr double kShortestNormalRun = 3.0;
constexpr int kQuotedLines = 5;

QString firstLines(const QString& text) {
    QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(0, kQuotedLines).join(u'\n');
}

} // namespace

void AppModel::didExit(const LaunchResult& result, bool justUpdated,
                       std::optional<FileIdentity> started) {
    setStage(Stage::Idle);
    // While another process works on the support folder, "Ares-old" is left as it is and the
    // next run is judged again: the old copy is neither put back nor discarded now.
    const SupportFolderLock lock = endPlayHold();
    if (lock) keepSavesAfterRun();
    // A run of another copy says nothing about the one in "Ares" now; nor does a run of a copy
    // that an update swapped out while it ran.
    const bool decides = lock && started && started == AresInstaller::installedProgram();
    const bool normal =
        result.seconds >= kShortestNormalRun && (result.status == 0 || result.errorText.isEmpty());
    if (normal) {
        if (decides) AresInstaller::discardOldCopy();
        return;
    }

    QString message = Texts::stoppedRightAway(result.status);
    const QString quote = firstLines(result.errorText);
    if (!quote.isEmpty()) message += QStringLiteral("\n\n") + quote;
    if (justUpdated && decides && AresInstaller::rollback()) {
        message += QStringLiteral("\n\n") + Texts::rolledBack;
        refreshState();
    } else {
        message += QStringLiteral("\n\n") + Texts::runBlockedHint;
    }
    setErrorMessage(message);
    setErrorDetails(result.errorText);
}
