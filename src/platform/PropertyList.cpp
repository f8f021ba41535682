/*
 * Reads one text value from a bundle's property list through function pointers into libplist. The
 * file is read first, so a missing or empty one returns before the library is loaded. The parsed
 * tree lives only inside the call: the text is copied into a QString before the tree is freed.
 */
#include "platform/PropertyList.h"

#include "platform/LazyLibrary.h"

#include <QFile>
#include <cstdlib>
#include <optional>
#include <plist/plist.h>

namespace PropertyList {

namespace {

// libplist, opened when the first property list is read: only a bundle has one.
struct Libplist {
    // The types come from plist.h, so calls are checked like direct ones. The initialiser in
    // libplist() is positional and must keep this order.
    decltype(&plist_from_memory) fromMemory;
    decltype(&plist_get_node_type) nodeType;
    decltype(&plist_dict_get_item) dictItem;
    decltype(&plist_get_string_val) stringVal;
    decltype(&plist_free) free;
};

// Loaded once for every thread; none when the library cannot be loaded, which is said once.
const Libplist* libplist() {
    static const std::optional<Libplist> loaded = []() -> std::optional<Libplist> {
        try {
            const LazyLibrary library(CARTWHEEL_LIBPLIST_SONAME);
            return Libplist{
                CARTWHEEL_LAZY_FUNCTION(library, plist_from_memory),
                CARTWHEEL_LAZY_FUNCTION(library, plist_get_node_type),
                CARTWHEEL_LAZY_FUNCTION(library, plist_dict_get_item),
                CARTWHEEL_LAZY_FUNCTION(library, plist_get_string_val),
                CARTWHEEL_LAZY_FUNCTION(library, plist_free),
            };
        } catch (const LazyLibrary::Missing& missing) {
            qWarning("Cannot read property lists: %s", missing.what());
            return std::nullopt;
        }
    }();
    // A failed load stays stored as an empty optional, so later calls get null without another
    // try.
    return loaded ? &*loaded : nullptr;
}

} // namespace

std::optional<QString> stringValue(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.readAll();
    if (data.isEmpty()) return std::nullopt;
    const Libplist* lib = libplist();
    if (!lib) return std::nullopt;

    // The parser's return value is not used: a root still null afterwards is the sign of failure.
    plist_t root = nullptr;
    lib->fromMemory(data.constData(), static_cast<uint32_t>(data.size()), &root);
    if (!root) return std::nullopt;

    std::optional<QString> result;
    if (lib->nodeType(root) == PLIST_DICT) {
        // The node belongs to root and must not be freed by itself.
        plist_t node = lib->dictItem(root, key.toUtf8().constData());
        if (node && lib->nodeType(node) == PLIST_STRING) {
            char* value = nullptr;
            lib->stringVal(node, &value);
            if (value) {
                result = QString::fromUtf8(value);
                // libplist allocates this copy for the caller.
                std::free(value);
            }
        }
    }
    lib->free(root);
    return result;
}

} // namespace PropertyList
