#include "TestHome.h"

#include "install/Paths.h"
#include "platform/PlatformFlavor.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace {
const char* const kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
}

TestHome::TestHome() {
    for (const char* name : kVariables) {
        m_saved[name] =
            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
    }
    const QString root = m_dir.path();
    QDir(root).mkpath(QStringLiteral(".local/share"));
    QDir(root).mkpath(QStringLiteral(".config"));
    QDir(root).mkpath(QStringLiteral(".cache"));
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
    // QSettings caches its folder on first use; point it at this home explicitly.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       root + QStringLiteral("/.config"));
}

TestHome::~TestHome() {
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QString TestHome::support() const {
    return Paths::support();
}

void useTestApplicationNames() {
    QCoreApplication::setOrganizationName(QStringLiteral("CartwheelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("CartwheelTests"));
    // The flows run the macOS column (release archive, ares.app) unless a test picks Linux;
    // the program itself, and tests that run it as a process, use the build's flavor.
    Platform::setFlavor(PlatformFlavor::Mac);
}
