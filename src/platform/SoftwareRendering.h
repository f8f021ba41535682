#pragma once

#include <QProcessEnvironment>
#include <QString>

// Whether the window should draw with Qt Quick's own software renderer rather than OpenGL.
// Without a graphics device, OpenGL on Linux is Mesa's software rasteriser, which compiles
// every shader and blend state at run time: the window's first frame then takes twice as long
// and the process holds about three times the memory of drawing with Qt's own renderer.
namespace SoftwareRendering {

// True on Linux when no device that renders exists under `devices` (/dev: a DRM render node
// dri/renderD*, or nvidia*) and the environment names no backend of its own
// (QT_QUICK_BACKEND, QSG_RHI_BACKEND), which Qt then follows. Always false on macOS, which
// draws with Metal.
bool preferred(const QProcessEnvironment& environment,
               const QString& devices = QStringLiteral("/dev"));

} // namespace SoftwareRendering
