#include "platform/SoftwareRendering.h"

#include "platform/PlatformFlavor.h"

#include <QDir>

namespace SoftwareRendering {
namespace {

bool hasGraphicsDevice(const QString& devices) {
    const QDir dev(devices);
    // Every kernel driver of a GPU that can render offers a render node; a card node alone is
    // a display without 3D (simpledrm, a virtual machine's adapter), drawn by Mesa in software.
    if (!QDir(dev.filePath(QStringLiteral("dri")))
             .entryList({QStringLiteral("renderD*")}, QDir::AllEntries | QDir::System)
             .isEmpty())
        return true;
    // The proprietary NVIDIA driver needs no DRM node of its own.
    return !dev.entryList({QStringLiteral("nvidia*")}, QDir::AllEntries | QDir::System).isEmpty();
}

} // namespace

bool preferred(const QProcessEnvironment& environment, const QString& devices) {
    if (Platform::buildFlavor == PlatformFlavor::Mac) return false;
    for (const char* chosen : {"QT_QUICK_BACKEND", "QSG_RHI_BACKEND"}) {
        if (!environment.value(QString::fromLatin1(chosen)).isEmpty()) return false;
    }
    return !hasGraphicsDevice(devices);
}

} // namespace SoftwareRendering
