#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The modal open panel, behind an interface so tests can answer it.
class FilePicker {
public:
    struct Options {
        QString title;
        QString message;        // empty: no message line
        QStringList extensions; // without dots; empty: any file
    };

    virtual ~FilePicker() = default;
    // Blocks until the player answers; none when the panel was cancelled.
    virtual std::optional<QString> chooseFile(const Options& options) = 0;
};
