#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <optional>

// A throw-away home folder for one test: HOME and the XDG folders point into it while the
// object lives, so the support folder and the settings are the test's own.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString path() const { return m_dir.path(); }
    // The support folder inside this home (not created).
    QString support() const;

private:
    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

// Sets names the settings use and the macOS flavor of the platform layer (tests of the Linux
// column call Platform::setFlavor after it); call once in a test's initTestCase.
void useTestApplicationNames();
