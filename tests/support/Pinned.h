#pragma once

#include <QString>

// Makes the file system itself refuse to delete, rename or replace `path` while the object
// lives, and undoes that when it goes (also when a test fails half way). As root, who ignores
// permission bits, the entry is made immutable (chattr +i); otherwise its parent folder loses
// its write permission, which pins every entry in that folder. The pin is held through an open
// descriptor, so it is undone even when a folder above it was renamed meanwhile.
//
//   TestHome home;                      // declared first, so it is removed after the pin goes
//   Pinned pin(Paths::inSupport(Paths::gameFileName));
//   if (!pin.holds()) QSKIP("this file system refuses nothing");
class Pinned {
public:
    explicit Pinned(QString path);
    ~Pinned();
    Pinned(const Pinned&) = delete;
    Pinned& operator=(const Pinned&) = delete;

    bool holds() const { return m_holds; }
    // True when only `path` is pinned, false when its whole parent folder is.
    bool exact() const { return m_immutable; }

private:
    QString m_path;
    int m_fd = -1; // the pinned entry (as root) or its parent folder
    bool m_immutable = false;
    bool m_holds = false;
};
