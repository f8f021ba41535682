// The unpacker's entry rules. The input is an entry path, a NUL, and a symlink target. Beyond
// "no crash", whatever the rules accept must stay inside the destination when resolved by name.
#include "EntryRules.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::string> parts(const std::string& path) {
    std::vector<std::string> out;
    std::string current;
    for (const char c : path + '/') {
        if (c != '/') {
            current += c;
        } else if (!current.empty() && current != ".") {
            out.push_back(current);
            current.clear();
        } else {
            current.clear();
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string path = input.substr(0, split);
    const std::string target = split == std::string::npos ? std::string() : input.substr(split + 1);

    if (!EntryRules::checkPath(path).empty()) return 0;
    std::vector<std::string> where = parts(path);
    for (const std::string& part : where) {
        if (part == "..") __builtin_trap(); // an accepted path never climbs
    }
    if (path.front() == '/') __builtin_trap();

    if (where.empty() || !EntryRules::checkSymlink(path, target).empty()) return 0;
    where.pop_back(); // the folder that holds the link
    for (const std::string& part : parts(target)) {
        if (part != "..") {
            where.push_back(part);
        } else if (where.empty()) {
            __builtin_trap(); // an accepted link target left the destination
        } else {
            where.pop_back();
        }
    }
    return 0;
}
