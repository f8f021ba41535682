#pragma once

#include <QString>
#include <QtGlobal>

// Byte counts in the file style players know from their file manager: decimal units,
// "16 MB", "16.8 MB", "1.24 GB", "12 KB", "532 bytes".
namespace ByteFormat {
QString file(qint64 bytes);
}
