#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class RunGate;

// Builds a fake emulator bundle for tests:
//
//   <parentFolder>/ares.app/Contents/Info.plist
//   <parentFolder>/ares.app/Contents/MacOS/<executableName>   (a /bin/sh script)
//
// When run, the script writes its pid to `pidFile`, records its arguments one per line in
// `argsFile`, copies `stderrBytes` to standard error, writes `startedFile`, then (with
// `runsUntilEnded`) waits until the test calls end(), or sleeps `sleepSeconds`, writes
// `finishedFile`, then exits with `exitStatus` (or kills itself with `signal` when
// `killSelfWithSignal` is set). Its side files live in <parentFolder>/fake-ares/, so one
// parent folder holds one fake.
//
//   #include "support/FakeAres.h"
//   FakeAres fake = makeFakeAres(dir.path(), {.stderrBytes = "boom\n", .exitStatus = 1});
//   launcher.launch(fake.bundle, rom, false, onExit);
//   ... fake.recordedArguments() == QStringList{"--system", "Nintendo 64", rom}
struct FakeAresOptions {
    QByteArray stderrBytes{};
    // Each run waits until end() is called (or the last copy of the FakeAres is gone).
    bool runsUntilEnded = false;
    double sleepSeconds = 0;
    int exitStatus = 0;

    // What Contents/Info.plist holds:
    //   Xml, Binary   CFBundleExecutable = executableName, in that plist format
    //   None          no Info.plist at all
    //   Empty         CFBundleExecutable = ""
    //   NotText       CFBundleExecutable = 7 (an integer)
    //   NamesMissing  CFBundleExecutable = "missing-program" (no such file is written)
    enum class Plist { Xml, Binary, None, Empty, NotText, NamesMissing };
    Plist plist = Plist::Xml;
    // The file written in Contents/MacOS.
    QString executableName = QStringLiteral("ares");

    bool killSelfWithSignal = false;
    int signal = 9;

    // How the program file is written: a runnable script, the script without its execute
    // permission, or an executable file that is neither a script nor a binary (exec fails).
    enum class Program { Script, NotExecutable, BadFormat };
    Program program = Program::Script;

    // Files the run writes beside the ROM (its last argument) before it sleeps, as ares writes
    // a game's saves: {suffix such as ".eeprom", bytes}.
    QList<std::pair<QString, QByteArray>> saves = {};
};

struct FakeAres {
    QString bundle;       // .../ares.app
    QString program;      // .../ares.app/Contents/MacOS/<executableName>
    QString argsFile;     // arguments of the last run, one per line
    QString pidFile;      // the pid of the last run
    QString startedFile;  // exists once the last run has recorded everything and waits
    QString finishedFile; // exists once the last run got past its wait

    QStringList recordedArguments() const;
    bool ran() const;
    bool started() const;
    bool finished() const;
    std::optional<qint64> pid() const;
    // With `runsUntilEnded`: ends the run that waits now, or else the next one.
    void end() const;

    std::shared_ptr<RunGate> gate{};
};

// Creates the bundle (and parentFolder if needed); an existing fake there is replaced. Aborts
// the test program (qFatal) when the files cannot be written.
FakeAres makeFakeAres(const QString& parentFolder, const FakeAresOptions& options = {});
