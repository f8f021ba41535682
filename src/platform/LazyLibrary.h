#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// A shared library opened by its soname when one of its functions is first wanted, rather than
// linked into every start of every program. The library's own header still declares what is
// called: CARTWHEEL_LAZY_FUNCTION takes each pointer's type from the prototype there, so a
// function cannot be resolved as something it is not.
class LazyLibrary {
public:
    // The library or one of its functions could not be loaded.
    class Missing : public std::exception {
    public:
        Missing(QString library, QString reason);
        const QString& library() const { return m_library; }
        // The loader's own words.
        const QString& reason() const { return m_reason; }
        const char* what() const noexcept override { return m_what.constData(); }

    private:
        QString m_library;
        QString m_reason;
        QByteArray m_what;
    };

    // Opens `soname` now and keeps it loaded for the rest of the process, since the functions
    // resolved from it are kept too. An empty name stands for the program itself, where the
    // build links the library (macOS bundles carry their libraries that way). Throws Missing.
    explicit LazyLibrary(const char* soname);

    // Throws Missing when the library has no such function.
    template <typename Function> Function* resolve(const char* name) const {
        return reinterpret_cast<Function*>(address(name));
    }

    // The soname, or the program's own name for the program itself.
    const QString& name() const { return m_name; }

private:
    void* address(const char* name) const;

    QString m_name;
    void* m_handle = nullptr;
};

// `function` from `library`, typed by its declaration in the library's header. Only the name's
// type is used, so the program does not link against the library.
#define CARTWHEEL_LAZY_FUNCTION(library, function) (library).resolve<decltype(function)>(#function)
