/*
 * Finds a helper by testing for execute permission and becomes it through execv, using only the
 * standard library and system calls.
 */
#include "platform/HelperLaunch.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace HelperLaunch {

std::string pathFor(const std::string& programFolder, const std::string& name) {
    // Any ".." is folded as text, without asking the file system: "/a/bin/../b" becomes "/a/b".
    const std::string installed =
        std::filesystem::path(programFolder + '/' + CARTWHEEL_HELPERS_FROM_BIN + '/' + name)
            .lexically_normal()
            .string();
    if (::access(installed.c_str(), X_OK) == 0) return installed;
    return programFolder + '/' + name;
}

std::string runningProgramFolder() {
#ifdef __linux__
    std::error_code error;
    // The kernel keeps this link, so the answer does not depend on argv or PATH.
    const std::filesystem::path file = std::filesystem::read_symlink("/proc/self/exe", error);
    return error || file.empty() ? std::string() : file.parent_path().string();
#else
    return {};
#endif
}

int become(const std::string& program, char** argv) {
    ::execv(program.c_str(), argv);
    return errno;
}

} // namespace HelperLaunch
