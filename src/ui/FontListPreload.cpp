#include "FontListPreload.h"

#include <QFontDatabase>
#include <QThread>

// The font database is shared by all threads behind one lock: the first call from any thread
// fills it, and every later one finds it filled.
FontListPreload::FontListPreload() : m_thread(QThread::create([] { QFontDatabase::families(); })) {
    m_thread->start();
}

FontListPreload::~FontListPreload() {
    m_thread->wait();
}
