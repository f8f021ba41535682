#pragma once

#include <QtGlobal>
#include <functional>

// Told about every chunk of a download: bytes written so far, bytes expected in total
// (-1 when the server announced no length; consumers treat anything below 1 as unknown).
using ProgressCallback = std::function<void(qint64 written, qint64 expected)>;
