#pragma once

#include <QString>
#include <functional>

class QDBusConnection;

namespace FileViewer {
// The freedesktop FileManager1 call on `bus`; `fallback` runs with `path` only if the call
// fails (no file manager, an error, or no answer within the bus's time-out).
void showSelectedOver(const QDBusConnection& bus, const QString& path,
                      std::function<void(const QString&)> fallback);
} // namespace FileViewer
