#include "launch/Launcher.h"

#include "errors/AppError.h"
#include "platform/OutsideText.h"
#include "platform/PlatformError.h"
#include "platform/PropertyList.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QStringDecoder>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace {

constexpr qsizetype kKeptErrorBytes = 8192;

const QString kNotFound = QStringLiteral("Could not find the program inside ares.app.");
const QString kNotStartable = QStringLiteral("%1 is not an application that Cartwheel can start.");
const QString kNothingThere = QStringLiteral("Nothing exists at %1.");
const QString kNoProgramAt = QStringLiteral("No executable program at %1.");
const QString kNotAnExecutableFile = QStringLiteral("%1 is not an executable file.");
const QString kProgramIs = QStringLiteral("%1 is %2, which cannot run on this computer.");
// Where the emulator may be a plain file (an AppImage, a distribution's program).
const QString kNotExecutable = QStringLiteral(
    "Ares could not be started because its file is not executable. Make it executable (chmod +x) "
    "and try again.");

// What one run shares between its handlers; freed with its process.
struct Run {
    QByteArray errorBytes;
    QElapsedTimer clock;
    Launcher::ExitCallback onExit;
};

void keepErrorBytes(Run& run, const QByteArray& chunk) {
    const qsizetype room = kKeptErrorBytes - run.errorBytes.size();
    if (room > 0) run.errorBytes.append(chunk.left(room));
}

QString decoded(const QByteArray& bytes) {
    // Stateless, so a character cut off at the end becomes U+FFFD instead of vanishing.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    return decoder(bytes);
}

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

Launcher::Launcher(bool startsPlainPrograms, QObject* parent)
    : QObject(parent), m_startsPlainPrograms(startsPlainPrograms) {}

// Processes are deliberately not children of the launcher and are not deleted here: QProcess's
// destructor kills a running program, and the emulator must outlive us. A running process
// deletes itself once it has finished and reported.
Launcher::~Launcher() = default;

QString Launcher::bundleProgram(const QString& app) {
    const QString contents = app + QStringLiteral("/Contents");
    QString name = PropertyList::stringValue(contents + QStringLiteral("/Info.plist"),
                                             QStringLiteral("CFBundleExecutable"))
                       .value_or(QString());
    if (name.isEmpty()) name = QStringLiteral("ares");
    return contents + QStringLiteral("/MacOS/") + name;
}

std::optional<QString> Launcher::executable(const QString& app, bool plainPrograms) {
    if (plainPrograms && isExecutableFile(app)) return QFileInfo(app).absoluteFilePath();
    const QString candidate = bundleProgram(app);
    if (!isExecutableFile(candidate)) return std::nullopt;
    return QFileInfo(candidate).absoluteFilePath();
}

void Launcher::requireStartable(const QString& app, bool plainPrograms, ProgramCheck check) {
    // A path from the player may hold a line break: it stays on its line.
    using OutsideText::oneLine;
    if (const auto program = executable(app, plainPrograms)) {
        const std::optional<QString> why = check ? check(*program) : std::nullopt;
        if (!why) return;
        throw AppError(kNotStartable.arg(oneLine(app)), kProgramIs.arg(oneLine(*program), *why));
    }
    const QFileInfo info(app);
    QString found = kNoProgramAt.arg(oneLine(bundleProgram(app)));
    if (!info.exists())
        found = kNothingThere.arg(oneLine(app));
    else if (plainPrograms && !info.isDir())
        found = kNotAnExecutableFile.arg(oneLine(app));
    throw AppError(kNotStartable.arg(oneLine(app)), kNotFound + u'\n' + found);
}

QStringList Launcher::arguments(const QString& rom, bool fullscreen) {
    QStringList args{QStringLiteral("--system"), QStringLiteral("Nintendo 64")};
    if (fullscreen) args << QStringLiteral("--fullscreen");
    args << rom;
    return args;
}

void Launcher::launch(const QString& app, const QString& rom, bool fullscreen, ExitCallback onExit,
                      const BirthRecord* birthRecord) {
    const std::optional<QString> program = executable(app, m_startsPlainPrograms);
    if (!program) {
        const bool plainFile = QFileInfo(app).isFile();
        throw AppError(m_startsPlainPrograms && plainFile ? kNotExecutable : kNotFound, app);
    }

    auto* process = new QProcess; // no parent: see the destructor
    process->setProgram(*program);
    process->setArguments(arguments(rom, fullscreen));
    if (const auto env = AppImageEnvironment::forProgram(*program, m_fuseDevice))
        process->setProcessEnvironment(*env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    // ares outlives us when we quit: its own process group keeps a terminal's Ctrl-C (meant
    // for us) away from it, and a write to its stderr after our end of the pipe has closed
    // must fail quietly instead of killing it.
    // The record, when asked for, is written by the new process itself before it becomes the
    // emulator: no instant of the emulator's run comes before it.
    process->setChildProcessModifier([birthRecord] {
        ::setpgid(0, 0);
        ::signal(SIGPIPE, SIG_IGN);
        if (birthRecord) birthRecord->writeFromChild();
    });

    auto run = std::make_shared<Run>();
    run->onExit = std::move(onExit);

    // Drained on every chunk, also once the kept part is full, so the pipe never blocks ares.
    connect(process, &QProcess::readyReadStandardError, process,
            [process, run] { keepErrorBytes(*run, process->readAllStandardError()); });
    connect(process, &QProcess::finished, process,
            [process, run](int exitCode, QProcess::ExitStatus exitStatus) {
                const std::shared_ptr<Run> keep = run; // outlives the disconnect below
                // Qt drains the pipe when the process dies; take whatever it buffered without a
                // readyRead, so output written just before the end is kept too.
                keepErrorBytes(*run, process->readAllStandardError());
                // For an end by a signal Qt reports the signal's number as the exit code.
                LaunchResult result{exitCode, double(run->clock.nsecsElapsed()) / 1e9,
                                    decoded(run->errorBytes), exitStatus == QProcess::CrashExit};
                process->disconnect();
                process->deleteLater();
                if (keep->onExit) keep->onExit(result);
            });

    run->clock.start();
    process->start();
    // The child reports exec success or failure over a close-on-exec pipe straight away, so
    // this returns in milliseconds, also for a missing or damaged program.
    if (!process->waitForStarted(-1)) {
        const PlatformError error =
            PlatformError::fromProcess(process->error(), *program, process->errorString());
        process->disconnect();
        process->deleteLater();
        throw error;
    }
    m_process = process;
}

qint64 Launcher::lastProcessId() const {
    return m_process ? m_process->processId() : 0;
}

#include "moc_Launcher.cpp"
