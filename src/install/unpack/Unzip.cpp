// Unpacking the release archive with the platform's tool: ditto on macOS, our own
// cartwheel-unzip (same arguments, same contract) elsewhere.
#include "errors/AppError.h"
#include "install/AresInstaller.h"

#include "errors/FriendlyError.h"
#include "install/PlatformProfile.h"
#include "install/disk/DiskSteps.h"
#include "install/unpack/ArchiveCheck.h"
#include "platform/HelperProgram.h"
#include "platform/PlatformError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>
#include <coroutine>
#include <unistd.h>

namespace AresInstaller {

QString unzipProgram() {
    return PlatformProfile::built().unpacker();
}

QString unzipProgramFor(const QString& programFolder) {
    return HelperProgram::pathFor(programFolder, QStringLiteral("cartwheel-unzip"));
}

namespace {

QString decodeUtf8OrEmpty(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

// Resumes once the process has ended or failed to start, with no time limit: QCoro's
// start() and waitForStarted() only watch `started` and give up after 30 s on a missing
// program. Resumes from the event loop, never inside QProcess's own signal.
class ProcessEnd {
public:
    explicit ProcessEnd(QProcess* process) : m_process(process) {}

    bool await_ready() const { return m_process->state() == QProcess::NotRunning; }
    void await_suspend(std::coroutine_handle<> waiting) {
        auto done = [this, waiting] {
            QObject::disconnect(m_finished);
            QObject::disconnect(m_error);
            // Tied to the process, which lives in the waiting frame: no resume after it is gone.
            QTimer::singleShot(0, m_process, [waiting] { waiting.resume(); });
        };
        m_finished = QObject::connect(m_process, &QProcess::finished, done);
        m_error = QObject::connect(m_process, &QProcess::errorOccurred,
                                   [done](QProcess::ProcessError error) {
                                       if (error == QProcess::FailedToStart) done();
                                   });
    }
    void await_resume() const {}

private:
    QProcess* m_process;
    QMetaObject::Connection m_finished;
    QMetaObject::Connection m_error;
};

} // namespace

QCoro::Task<void> unzip(QString archive, QString destination) {
    // Before the unpacker writes anything: it cannot be stopped once it runs.
    ArchiveCheck::check(archive, destination);
    co_await unzipWith(unzipProgram(), std::move(archive), std::move(destination));
}

QCoro::Task<void> unzipWith(QString program, QString archive, QString destination) {
    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("-x"), QStringLiteral("-k"), archive, destination});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    // cartwheel-unzip ends with the process that started it; this tells it which one that is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CARTWHEEL_UNZIP_PARENT"),
                       QString::number(QCoreApplication::applicationPid()));
    process.setProcessEnvironment(environment);
    QObject::connect(&process, &QProcess::started,
                     [] { DiskSteps::passed(QStringLiteral("unpacker started")); });
    // Once started the unpack runs to its end: a terminal's Ctrl-C is for us, not for it.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QIODevice::ReadOnly);

    // QProcess drains standard error into memory while the tool runs, so the pipe never fills;
    // by the end it holds everything the tool wrote.
    co_await ProcessEnd(&process);
    if (process.error() == QProcess::FailedToStart)
        throw PlatformError::fromProcess(process.error(), program, process.errorString());

    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) co_return;

    const QString text = decodeUtf8OrEmpty(process.readAllStandardError());
    if (text.toLower().contains(QStringLiteral("no space")))
        throw AppError(FriendlyError::diskFullMessage, text);
    throw AppError(ArchiveCheck::damagedMessage, text);
}

} // namespace AresInstaller
