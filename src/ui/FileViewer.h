#pragma once

#include <QString>
#include <functional>

// Asks the desktop's file viewer to open the folder that holds `path`, with `path` selected.
// Returns at once: the file manager may take seconds to start on demand, and the window must
// not wait for it. One implementation per platform, chosen by the build: FileViewerMac.cpp
// (the Finder) and FileViewerFreedesktop.cpp (the FileManager1 call).
// `failed` runs, later, when nothing could be asked to show it.
namespace FileViewer {
void showSelected(const QString& path, std::function<void()> failed);
} // namespace FileViewer
