#pragma once

#include <QProcessEnvironment>
#include <QString>

// Whether the window can be opened at all, asked before Qt is, which otherwise ends the process
// with an abort when it finds no display server.
namespace DisplayCheck {

inline const QString x11SocketFolder = QStringLiteral("/tmp/.X11-unix");

// True when QT_QPA_PLATFORM names only platforms that need no display server (offscreen,
// minimal, vnc, eglfs, linuxfb, ...) or names one Qt does not tell us about, or when a server
// that the named (or, unset, the default) platforms use answers: an X server for DISPLAY (the
// local socket "X{n}" in `x11Sockets`, also in the abstract namespace, or TCP port 6000+n of
// its host), a Wayland compositor for WAYLAND_DISPLAY (a socket in XDG_RUNTIME_DIR, or an
// absolute path) or WAYLAND_SOCKET. A DISPLAY that names no reachable server counts as none.
// Always true on macOS.
bool windowCanOpen(const QProcessEnvironment& environment,
                   const QString& x11Sockets = x11SocketFolder);

} // namespace DisplayCheck
