/*
 * Finds out whether a display server accepts connections by making one and dropping it at once,
 * without speaking X11 or Wayland. `windowCanOpen` picks the protocols from the given environment;
 * `x11Answers` and `waylandAnswers` turn its variables into a socket path or a host and port,
 * which `localAnswers` and `tcpAnswers` try through `connectsWithin`. Nothing is kept between
 * calls, and a lookup or connection that fails counts as no server, not as an error.
 */
#include "platform/DisplayCheck.h"

#include "platform/PlatformFlavor.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QStringView>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace DisplayCheck {

namespace {

// Counts for each address tried: a host name with three silent addresses can take 6 seconds.
constexpr int kConnectTimeoutMs = 2000;
constexpr int kX11BasePort = 6000;

// One open socket, closed on every way out.
class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor a second time, when its number may already belong to
    // another file.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// A connect that gives up after the time-out instead of waiting for the system's own.
bool connectsWithin(int fd, const sockaddr* address, socklen_t length) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) return false;
    if (::connect(fd, address, length) == 0) return true;
    if (errno != EINPROGRESS) return false;
    // The socket turns writable when the attempt ends, well or badly, so SO_ERROR has to tell
    // which. A poll that times out gives 0 and one that fails gives -1; both count as no answer.
    pollfd waiting{fd, POLLOUT, 0};
    if (::poll(&waiting, 1, kConnectTimeoutMs) != 1) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// `abstract`: the name lives in Linux's abstract namespace rather than in the file system.
bool localAnswers(const QString& path, bool abstract) {
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const qsizetype offset = abstract ? 1 : 0;
    // A name that does not fit is refused, since a shortened one would mean another socket. With
    // Linux's 108-byte sun_path, a path can have 107 bytes and an abstract name 106.
    if (name.isEmpty() || name.size() + offset >= qsizetype(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path + offset, name.constData(), size_t(name.size()));
    // An abstract name is as long as the length says, so a closing zero counted here would become
    // part of it. For /tmp/.X11-unix/X0, 17 bytes, both forms add 18: leading zero and name, or
    // name and closing zero.
    const auto length =
        socklen_t(offsetof(sockaddr_un, sun_path) + offset + name.size() + (abstract ? 0 : 1));
    const Socket socket(::socket(AF_UNIX, SOCK_STREAM, 0));
    return socket.fd() >= 0 &&
           connectsWithin(socket.fd(), reinterpret_cast<const sockaddr*>(&address), length);
}

bool tcpAnswers(const QString& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints,
                      &found) != 0)
        return false;
    bool answered = false;
    // Stops at the first address that accepts. The list is freed only after the loop, since
    // `entry` points into it.
    for (const addrinfo* entry = found; entry && !answered; entry = entry->ai_next) {
        const Socket socket(::socket(entry->ai_family, entry->ai_socktype, entry->ai_protocol));
        answered =
            socket.fd() >= 0 && connectsWithin(socket.fd(), entry->ai_addr, entry->ai_addrlen);
    }
    ::freeaddrinfo(found);
    return answered;
}

bool allDigits(QStringView text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// DISPLAY is "[host]:number[.screen]"; no host or "unix" means this machine's local socket.
// Read by hand: a regular expression here would load and compile one on every window's start.
bool x11Answers(const QString& display, const QString& sockets) {
    // The last colon, because an IPv6 host has colons of its own. `box:1.0` gives host `box` and
    // number `1`, the screen being checked and dropped, and so TCP port 6001.
    const qsizetype colon = display.lastIndexOf(u':');
    if (colon < 0) return false;
    const QStringView host = QStringView(display).left(colon);
    QStringView number = QStringView(display).mid(colon + 1);
    const qsizetype dot = number.indexOf(u'.');
    if (dot >= 0) {
        if (!allDigits(number.mid(dot + 1))) return false;
        number = number.left(dot);
    }
    if (!allDigits(number)) return false;
    if (host.isEmpty() || host == u"unix") {
        const QString path = sockets + QStringLiteral("/X") + number.toString();
        return localAnswers(path, true) || localAnswers(path, false);
    }
    bool valid = false;
    const int offset = number.toInt(&valid);
    // The highest offset let through is 59535, which gives port 65535.
    return valid && offset < 65536 - kX11BasePort &&
           tcpAnswers(host.toString(), kX11BasePort + offset);
}

bool waylandAnswers(const QProcessEnvironment& environment) {
    // WAYLAND_SOCKET hands over a connection that is already open, so there is no path to try.
    if (!environment.value(QStringLiteral("WAYLAND_SOCKET")).isEmpty()) return true;
    const QString name = environment.value(QStringLiteral("WAYLAND_DISPLAY"));
    if (name.isEmpty()) return false;
    if (QDir::isAbsolutePath(name)) return localAnswers(name, false);
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    return !runtime.isEmpty() && localAnswers(runtime + u'/' + name, false);
}

} // namespace

bool windowCanOpen(const QProcessEnvironment& environment, const QString& x11Sockets) {
    if (Platform::buildFlavor == PlatformFlavor::Mac) return true;
    const auto x11 = [&] {
        return x11Answers(environment.value(QStringLiteral("DISPLAY")), x11Sockets);
    };
    const auto wayland = [&] { return waylandAnswers(environment); };

    // Qt tries the platforms of the list in order; "name:options" passes options on.
    const QString named = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (named.trimmed().isEmpty()) return x11() || wayland();
    for (const QString& entry : named.split(u';', Qt::SkipEmptyParts)) {
        const QString platform = entry.section(u':', 0, 0).trimmed();
        if (platform == QStringLiteral("xcb")) {
            if (x11()) return true;
        } else if (platform.startsWith(QStringLiteral("wayland"))) {
            if (wayland()) return true;
        } else {
            return true; // needs no display server, or is not ours to judge
        }
    }
    return false;
}

} // namespace DisplayCheck
