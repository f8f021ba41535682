#pragma once

#include "platform/FilePicker.h"

#include <QString>

// A file picker that always answers with the same file, as a player who picks it would.
class GivenFile : public FilePicker {
public:
    explicit GivenFile(QString path) : m_path(std::move(path)) {}
    std::optional<QString> chooseFile(const Options&) override { return m_path; }

private:
    QString m_path;
};
