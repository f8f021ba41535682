#pragma once

#include "platform/PlatformFlavor.h"

#include <QString>

// One text in the words of each platform. The build picks the column once; both columns stay
// readable so a test can check the whole table on any machine.
struct PlatformText {
    QString onMac;
    QString onLinux;

    const QString& here() const { return Platform::macWords ? onMac : onLinux; }
};
