/*
 * Judges entry names and link targets purely as text, without looking at the disk. Every rule
 * works on the same split into components, and the two checks answer with a refusal reason or an
 * empty string.
 */
#include "EntryRules.h"

#include <vector>

namespace EntryRules {
namespace {

// Repeated and trailing slashes vanish, so "a//b/" gives "a" and "b"; "." and ".." are kept for
// the callers to judge.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/') {
            if (!current.empty()) parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) parts.push_back(current);
    return parts;
}

} // namespace

std::string checkPath(const std::string& path) {
    if (path.empty()) return "entry with an empty name";
    if (path.front() == '/') return "absolute path";
    for (const std::string& part : components(path)) {
        if (part == "..") return "path leaves the destination";
    }
    return {};
}

std::string checkSymlink(const std::string& linkPath, const std::string& target) {
    if (target.empty()) return "symbolic link with an empty target";
    if (target.front() == '/') return "symbolic link to an absolute path";

    // Depth of the folder holding the link, counted in real folders below the destination.
    long depth = 0;
    // Counting "." would allow one ".." too many.
    for (const std::string& part : components(linkPath)) {
        if (part != ".") ++depth;
    }
    // The link's own name is no folder: "a/b/link" leaves depth 2, so "../../x" passes and
    // "../../../x" is refused.
    depth -= 1;

    bool climbing = true;
    for (const std::string& part : components(target)) {
        if (part == ".") continue;
        if (part == "..") {
            if (!climbing) return "symbolic link target goes up after going down";
            if (--depth < 0) return "symbolic link leaves the destination";
        } else {
            climbing = false;
        }
    }
    return {};
}

bool isMacMetadata(const std::string& path) {
    const std::vector<std::string> parts = components(path);
    for (const std::string& part : parts) {
        if (part == "__MACOSX") return true;
    }
    // Only the last component's start counts, so "._d/file" is kept.
    return !parts.empty() && parts.back().rfind("._", 0) == 0;
}

} // namespace EntryRules
