#pragma once

#include "platform/FilePicker.h"

class QWidget;

// The open panel: a modal native file dialog for one existing file.
class DialogFilePicker : public FilePicker {
public:
    explicit DialogFilePicker(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<QString> chooseFile(const Options& options) override;

    // "*.z64 *.Z64 ..." for the given extensions; empty when any file will do.
    static QString nameFilter(const Options& options);

private:
    QWidget* m_parent;
};
