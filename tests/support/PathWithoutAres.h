#pragma once

#include <QByteArray>
#include <QTemporaryDir>

// Outside macOS an `ares` on PATH counts as an installed emulator (Debian's /usr/bin/ares on
// the test machines). Tests that need "no emulator installed" hold one of these: while it
// lives, PATH is a private folder of links to every program of the old PATH except `ares`, so
// shell scripts still find cat, sleep and the rest.
class PathWithoutAres {
public:
    PathWithoutAres();
    ~PathWithoutAres();
    PathWithoutAres(const PathWithoutAres&) = delete;
    PathWithoutAres& operator=(const PathWithoutAres&) = delete;

private:
    QTemporaryDir m_dir;
    QByteArray m_savedPath;
};
