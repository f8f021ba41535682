#pragma once

class QQuickWindow;

// The application's icon, given once the window has drawn its first frame. It is an SVG:
// reading it loads Qt SVG and its icon engine, and on X11 the window draws it at four sizes for
// the window manager, all of which would otherwise come before the window is shown.
namespace WindowIcon {
void setAfterFirstFrame(QQuickWindow* window);
}
