/*
 * Writes an app bundle whose program is a generated shell script, and reads back what a run of
 * that script left behind. makeFakeAres() clears the old folders, writes the side files and
 * property list, then the script with the paths of those files built in. The script and the
 * FakeAres methods share no memory, just files: the existence or content of each one tells the
 * test how far the run has come, so the order of the script's lines matters.
 */
#include "FakeAres.h"

#include "RunGate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <plist/plist.h>

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("FakeAres: cannot write %s", qPrintable(path));
}

void makePath(const QString& path) {
    if (!QDir().mkpath(path)) qFatal("FakeAres: cannot create %s", qPrintable(path));
}

// Single-quoted for sh; the test folders are ours, but a quote must still not break the script.
QByteArray shellQuoted(const QString& text) {
    // Inside single quotes sh treats everything literally except the quote itself, so each one
    // closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
    QByteArray bytes = text.toUtf8();
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

QByteArray plistBytes(const FakeAresOptions& options) {
    using Plist = FakeAresOptions::Plist;
    plist_t dict = plist_new_dict();
    plist_t value = nullptr;
    switch (options.plist) {
    case Plist::Xml:
    case Plist::Binary:
        value = plist_new_string(options.executableName.toUtf8().constData());
        break;
    case Plist::Empty:
        value = plist_new_string("");
        break;
    case Plist::NotText:
        value = plist_new_uint(7);
        break;
    case Plist::NamesMissing:
        value = plist_new_string("missing-program");
        break;
    case Plist::None:
        break;
    }
    // The dictionary takes ownership of the values set in it, so the single plist_free(dict) below
    // releases them too.
    plist_dict_set_item(dict, "CFBundleIdentifier", plist_new_string("dev.ares.ares"));
    if (value) plist_dict_set_item(dict, "CFBundleExecutable", value);

    char* data = nullptr;
    uint32_t length = 0;
    QByteArray bytes;
    if (options.plist == Plist::Binary) {
        plist_to_bin(dict, &data, &length);
        bytes = QByteArray(data, length);
        plist_to_bin_free(data);
    } else {
        plist_to_xml(dict, &data, &length);
        bytes = QByteArray(data, length);
        plist_to_xml_free(data);
    }
    plist_free(dict);
    if (bytes.isEmpty()) qFatal("FakeAres: libplist produced no property list");
    return bytes;
}

QByteArray script(const FakeAres& fake, const QString& stderrFile, const QStringList& saveFiles,
                  const FakeAresOptions& options) {
    QByteArray s = "#!/bin/sh\n";
    // Tests may hide the system's programs from PATH; the script needs its tools anyway.
    s += "PATH=/usr/bin:/bin; export PATH\n";
    s += "echo $$ > " + shellQuoted(fake.pidFile) + "\n";
    // Empties the file first, so it holds the last run's arguments alone and exists even when
    // there were none.
    s += ": > " + shellQuoted(fake.argsFile) + "\n";
    s += "for a in \"$@\"; do printf '%s\\n' \"$a\" >> " + shellQuoted(fake.argsFile) + "; done\n";
    s += "cat " + shellQuoted(stderrFile) + " >&2\n";
    // The empty loop walks through the arguments and leaves the last in rom. Clearing rom first
    // keeps an inherited variable from standing in when there are no arguments; the -n test then
    // skips the saves.
    if (!options.saves.isEmpty()) s += "rom=\nfor rom; do :; done\n"; // the last argument
    // ${rom%.*} cuts the last extension, so /roms/game.z64 with the suffix ".eeprom" is saved as
    // /roms/game.eeprom.
    for (qsizetype i = 0; i < options.saves.size(); ++i)
        s += "[ -n \"$rom\" ] && cat " + shellQuoted(saveFiles.at(i)) + " > \"${rom%.*}\"" +
             shellQuoted(options.saves.at(i).first) + "\n";
    // Comes after the pid, arguments, standard error and saves, so a test that sees this file can
    // read all of those.
    s += ": > " + shellQuoted(fake.startedFile) + "\n";
    if (fake.gate) s += fake.gate->shellWait();
    if (options.sleepSeconds > 0) s += "sleep " + QByteArray::number(options.sleepSeconds) + "\n";
    s += ": > " + shellQuoted(fake.finishedFile) + "\n";
    // With a signal that ends the shell, the exit line below is not reached; finishedFile has been
    // written by then.
    if (options.killSelfWithSignal) s += "kill -" + QByteArray::number(options.signal) + " $$\n";
    s += "exit " + QByteArray::number(options.exitStatus) + "\n";
    return s;
}

} // namespace

FakeAres makeFakeAres(const QString& parentFolder, const FakeAresOptions& options) {
    const QString root = QDir(parentFolder).absolutePath();
    const QString side = root + QStringLiteral("/fake-ares");
    FakeAres fake;
    fake.bundle = root + QStringLiteral("/ares.app");
    fake.program = fake.bundle + QStringLiteral("/Contents/MacOS/") + options.executableName;
    fake.argsFile = side + QStringLiteral("/args.txt");
    fake.pidFile = side + QStringLiteral("/pid.txt");
    fake.startedFile = side + QStringLiteral("/started");
    fake.finishedFile = side + QStringLiteral("/finished");
    const QString stderrFile = side + QStringLiteral("/stderr.bin");

    // Files left by an earlier fake would make ran(), started() and finished() true before the new
    // script has run.
    QDir(fake.bundle).removeRecursively();
    QDir(side).removeRecursively();
    makePath(fake.bundle + QStringLiteral("/Contents/MacOS"));
    makePath(side);
    if (options.runsUntilEnded) {
        static int gates = 0; // a FIFO name of its own, apart from an earlier fake's here
        fake.gate = std::make_shared<RunGate>(side + QStringLiteral("/run-gate-%1").arg(++gates));
    }
    writeFile(stderrFile, options.stderrBytes);
    QStringList saveFiles;
    // The index ties each file to its entry in options.saves: script() pairs save-0.bin with the
    // first suffix, and so on.
    for (qsizetype i = 0; i < options.saves.size(); ++i) {
        saveFiles << side + QStringLiteral("/save-%1.bin").arg(i);
        writeFile(saveFiles.last(), options.saves.at(i).second);
    }

    if (options.plist != FakeAresOptions::Plist::None)
        writeFile(fake.bundle + QStringLiteral("/Contents/Info.plist"), plistBytes(options));

    using Program = FakeAresOptions::Program;
    // No "#!" and not a binary: the kernel refuses it with ENOEXEC.
    writeFile(fake.program, options.program == Program::BadFormat
                                ? QByteArray("\x7f"
                                             "BAD not a program\n")
                                : script(fake, stderrFile, saveFiles, options));
    // This is mode 0640, and the execute bits below make it 0751. BadFormat gets them as well, so
    // that its launch fails on the file's format and not on permissions.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    if (options.program != Program::NotExecutable)
        permissions |= QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    if (!QFile::setPermissions(fake.program, permissions))
        qFatal("FakeAres: cannot set permissions on %s", qPrintable(fake.program));
    return fake;
}

QStringList FakeAres::recordedArguments() const {
    QFile file(argsFile);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(file.readAll());
    // Drops the newline that ends the last argument, which split() would otherwise turn into an
    // extra empty entry. Empty arguments between others are kept: "a\n\nb\n" gives {"a", "", "b"}.
    if (text.endsWith(u'\n')) text.chop(1);
    if (text.isEmpty()) return {};
    return text.split(u'\n');
}

bool FakeAres::ran() const {
    return QFileInfo::exists(pidFile);
}

bool FakeAres::started() const {
    return QFileInfo::exists(startedFile);
}

void FakeAres::end() const {
    if (!gate) qFatal("FakeAres: end() on a fake made without runsUntilEnded");
    gate->end();
}

bool FakeAres::finished() const {
    return QFileInfo::exists(finishedFile);
}

// The shell creates the file before echo fills it, so a reader may find it empty; the failed
// conversion then gives nullopt although ran() is already true.
std::optional<qint64> FakeAres::pid() const {
    QFile file(pidFile);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const qint64 value = file.readAll().trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return value;
}
