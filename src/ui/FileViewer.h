#pragma once

#include <QString>

// Asks the desktop's file viewer to open the folder that holds `path`, with `path` selected.
namespace FileViewer {
void showSelected(const QString& path);
}
