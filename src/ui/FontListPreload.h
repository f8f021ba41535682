#pragma once

#include <memory>

class QThread;

// Reads the system's font list on a thread of its own, from construction until destruction.
// Reading it (fontconfig's scan of every installed font) is the largest single cost of the
// first text laid out; begun before the window's QML types load, it is done beside them instead
// of after them. The first text simply waits for it where it is not finished yet.
class FontListPreload {
public:
    FontListPreload();
    ~FontListPreload();
    FontListPreload(const FontListPreload&) = delete;
    FontListPreload& operator=(const FontListPreload&) = delete;

private:
    std::unique_ptr<QThread> m_thread;
};
