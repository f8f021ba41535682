#pragma once

#include "install/Paths.h"
#include "install/disk/DiskSteps.h"

#include <QString>

// A new folder in the support folder for the files of one download, named `prefix` and a
// UUID. It goes with everything in it however the work ends; a failure to remove it is ignored.
class WorkFolder {
public:
    explicit WorkFolder(const QString& prefix) : m_path(Paths::newWorkDir(prefix)) {}
    ~WorkFolder() { DiskSteps::remove(m_path); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};
