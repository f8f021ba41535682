// The release list reader: any reply is read or refused with Unreadable, nothing else.
#include "install/release/ReleaseList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const ReleaseList::APIRelease release = ReleaseList::decode(body);
        for (const ReleaseList::APIAsset& asset : release.assets) {
            // A digest is kept only as 64 lower-case hex digits.
            if (!asset.sha256.isEmpty() && asset.sha256.size() != 64) __builtin_trap();
            if (asset.sha256 != asset.sha256.toLower()) __builtin_trap();
        }
    } catch (const ReleaseList::Unreadable& e) {
        if (e.description.isEmpty()) __builtin_trap(); // a refusal always says why
    }
    return 0;
}
