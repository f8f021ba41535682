#include "platform/LazyLibrary.h"

#include <dlfcn.h>

namespace {

QString loaderError() {
    const char* text = dlerror();
    return text && *text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

} // namespace

LazyLibrary::Missing::Missing(QString library, QString reason)
    : m_library(std::move(library)), m_reason(std::move(reason)),
      m_what((m_library + QStringLiteral(": ") + m_reason).toUtf8()) {}

LazyLibrary::LazyLibrary(const char* soname)
    : m_name(soname && *soname ? QString::fromLatin1(soname) : QStringLiteral("the program")) {
    // Every function bound now: a library that cannot satisfy its own needs fails here, with a
    // reason, rather than on a later call.
    m_handle = dlopen(soname && *soname ? soname : nullptr, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) throw Missing(m_name, loaderError());
}

void* LazyLibrary::address(const char* name) const {
    dlerror();
    void* found = dlsym(m_handle, name);
    if (!found) throw Missing(m_name, loaderError());
    return found;
}
