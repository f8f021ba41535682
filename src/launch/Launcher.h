#pragma once

#include "launch/AppImageEnvironment.h"
#include "launch/LaunchResult.h"
#include "platform/BirthRecord.h"

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <optional>

// Starts the emulator with a ROM and reports once how the run ended. It never stops the
// emulator: destroying the launcher leaves a running emulator running.
class Launcher : public QObject {
    Q_OBJECT
public:
    using ExitCallback = std::function<void(const LaunchResult&)>;

    // `startsPlainPrograms`: whether `app` may be the emulator program itself, as well as a
    // bundle (the platform profile's rule).
    explicit Launcher(bool startsPlainPrograms, QObject* parent = nullptr);
    ~Launcher() override;

    // Returns once the process runs; `onExit` is then called exactly once, later. Throws
    // AppError when the bundle holds no program, PlatformError when it cannot be started (at
    // once, never after a wait); `onExit` is never called then. With `birthRecord`, the new
    // process writes it about itself before it runs the program (also when the program then
    // fails to start); it must live until this returns.
    void launch(const QString& app, const QString& rom, bool fullscreen, ExitCallback onExit,
                const BirthRecord* birthRecord = nullptr);

    // The program inside a bundle (Info.plist's CFBundleExecutable, default "ares"), if it is
    // an executable file. With `plainPrograms`, `app` may also be the emulator program itself.
    static std::optional<QString> executable(const QString& app, bool plainPrograms);
    // The program a bundle names (Info.plist's CFBundleExecutable, default "ares"), whether or
    // not it exists.
    static QString bundleProgram(const QString& app);
    // What keeps a program file from running here ("an empty file"), or none; see
    // ProgramFormat::whyNotHere.
    using ProgramCheck = std::optional<QString> (*)(const QString& program);
    // Throws AppError "{path} is not an application that Cartwheel can start." unless
    // executable() finds a program in `app` that `check`, when given, lets run; the details
    // say what the search found.
    static void requireStartable(const QString& app, bool plainPrograms,
                                 ProgramCheck check = nullptr);
    static QStringList arguments(const QString& rom, bool fullscreen);

    // The pid of the most recently started emulator while its QProcess is alive, else 0. The
    // launcher itself never stops the emulator.
    qint64 lastProcessId() const;

    // The device whose use decides whether an AppImage needs its no-FUSE fallback; tests
    // point it elsewhere.
    void setFuseDevice(const QString& device) { m_fuseDevice = device; }

private:
    bool m_startsPlainPrograms;
    QPointer<QProcess> m_process;
    QString m_fuseDevice = AppImageEnvironment::fuseDevice;
};
