#pragma once

#include <QString>
#include <functional>

class QDBusConnection;

// Asks the desktop's file viewer to open the folder that holds `path`, with `path` selected.
// Returns at once: the file manager may take seconds to start on demand, and the window must
// not wait for it.
namespace FileViewer {
void showSelected(const QString& path);

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
// The freedesktop FileManager1 call on `bus`; `fallback` runs with `path` only if the call
// fails (no file manager, an error, or no answer within the bus's time-out).
void showSelectedOver(const QDBusConnection& bus, const QString& path,
                      std::function<void(const QString&)> fallback);
#endif
} // namespace FileViewer
