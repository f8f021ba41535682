#pragma once

#include <cerrno>
#include <cstring>
#include <string>

// What the start itself says, before the command line or the window has taken over. Plain
// strings, in the system's encoding: the starter `cartwheel` links no Qt.
namespace EntryTexts {

namespace detail {

inline std::string helperFailed(const std::string& cannot, const std::string& program, int error) {
    if (error == ENOENT)
        return "Cartwheel cannot " + cannot + " because " + program +
               " is missing; reinstalling Cartwheel brings it back.";
    return "Cartwheel cannot " + cannot + " because " + program + " could not be started (" +
           std::strerror(error) + ").";
}

} // namespace detail

// The window's program, which `cartwheel` becomes to open the window, could not take over.
inline std::string windowProgramFailed(const std::string& program, int error) {
    return detail::helperFailed("open its window", program, error);
}

// The command-line program, which `cartwheel` becomes for any argument, could not take over.
inline std::string commandProgramFailed(const std::string& program, int error) {
    return detail::helperFailed("run commands", program, error);
}

} // namespace EntryTexts
