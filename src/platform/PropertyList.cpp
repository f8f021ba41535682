#include "platform/PropertyList.h"

#include <QFile>
#include <cstdlib>
#include <plist/plist.h>

namespace PropertyList {

std::optional<QString> stringValue(const QString& path, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray data = file.readAll();
    if (data.isEmpty()) return std::nullopt;

    plist_t root = nullptr;
    plist_from_memory(data.constData(), static_cast<uint32_t>(data.size()), &root);
    if (!root) return std::nullopt;

    std::optional<QString> result;
    if (plist_get_node_type(root) == PLIST_DICT) {
        plist_t node = plist_dict_get_item(root, key.toUtf8().constData());
        if (node && plist_get_node_type(node) == PLIST_STRING) {
            char* value = nullptr;
            plist_get_string_val(node, &value);
            if (value) {
                result = QString::fromUtf8(value);
                std::free(value);
            }
        }
    }
    plist_free(root);
    return result;
}

} // namespace PropertyList
