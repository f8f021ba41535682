/*
 * Turns a backup's record into lines of `key=value` text and back. format and parse share the key
 * constants and the table of state words, so changing a spelling makes records already on disk
 * unreadable. read fetches the text from a backup folder and hands it to parse; nothing here
 * writes to disk.
 */
#include "saves/SaveMoment.h"

#include <QFile>

namespace SaveMoment {

namespace {

const QByteArray kTitle = "title=", kCode = "code=", kState = "state=", kKept = "kept=yes";
const QByteArray kFile = "file=", kLeftOut = "left-out=";

const QList<std::pair<State, QByteArray>>& stateNames() {
    static const QList<std::pair<State, QByteArray>> names{
        {State::Whole, "whole"}, {State::Partial, "partial"}, {State::Fragment, "fragment"}};
    return names;
}

} // namespace

QByteArray format(const Record& record) {
    QByteArray text =
        kTitle + record.game.title.toUtf8() + '\n' + kCode + record.game.code.toUtf8() + '\n';
    for (const auto& [state, name] : stateNames())
        if (state == record.state) text += kState + name + '\n';
    if (record.kept) text += kKept + '\n';
    for (const QString& file : record.files)
        text += kFile + file.toUtf8() + '\n';
    for (const QString& file : record.leftOut)
        text += kLeftOut + file.toUtf8() + '\n';
    return text;
}

// Lines may come in any order and unknown ones are skipped. The text
// "title=A\ncode=B\nstate=whole\n" splits into four pieces, the last one empty and matching no
// key.
std::optional<Record> parse(const QByteArray& text) {
    Record record;
    std::optional<QString> title, code;
    bool stateKnown = false;
    for (const QByteArray& line : text.split('\n')) {
        const auto value = [&line](const QByteArray& key) {
            return QString::fromUtf8(line.mid(key.size()));
        };
        if (line.startsWith(kTitle)) title = value(kTitle);
        if (line.startsWith(kCode)) code = value(kCode);
        if (line == kKept) record.kept = true;
        if (line.startsWith(kFile)) record.files << value(kFile);
        if (line.startsWith(kLeftOut)) record.leftOut << value(kLeftOut);
        for (const auto& [state, name] : stateNames()) {
            // The whole line must match: "state=wholes" leaves `stateKnown` false, and the record
            // is refused instead of passing as Whole, the default.
            if (line == kState + name) {
                record.state = state;
                stateKnown = true;
            }
        }
    }
    // Written in one rename, a record is whole or absent; anything else is not ours.
    if (!title || !code || !stateKnown) return std::nullopt;
    record.game = {*title, *code};
    return record;
}

std::optional<Record> read(const QString& backup) {
    QFile file(backup + u'/' + recordName);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // At most 65536 bytes are read, so a huge foreign file is never loaded whole.
    return parse(file.read(64 * 1024));
}

} // namespace SaveMoment
