#pragma once

#include "platform/FilePicker.h"

class QFileDialog;
class QWidget;

// The open panel: a modal native file dialog for one existing file.
class DialogFilePicker : public FilePicker {
public:
    explicit DialogFilePicker(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<QString> chooseFile(const Options& options) override;

    // "*.z64 *.Z64 ..." for the given extensions; empty when any file will do.
    static QString nameFilter(const Options& options);
    // Where the panel opens: the player's download folder (the XDG one), else the home folder;
    // never the working folder the program happened to start in.
    static QString startFolder();
    // The panel for `options`: one existing file, the filter, the start folder and the message.
    static void prepare(QFileDialog& dialog, const Options& options);

private:
    QWidget* m_parent;
};
