// cartwheel-unzip -x -k ARCHIVE DESTINATION: ditto's unpacking contract on systems without it.
// Exit status 0 means the archive's contents lie in DESTINATION; otherwise the reason is on
// standard error.
#include "Extract.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

// A killed app must not leave its unpacker finishing a copy on its own. The app names itself
// in CARTWHEEL_UNZIP_PARENT; without it, the parent at start is the one that counts.
bool parentIsGone() {
    const pid_t expected = [] {
        const char* named = std::getenv("CARTWHEEL_UNZIP_PARENT");
        return named && *named ? pid_t(std::atoll(named)) : ::getppid();
    }();
#ifdef __linux__
    // Set first, then check: a parent that died before the call is caught by the check.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    return ::getppid() != expected;
}

// At most CARTWHEEL_UNPACK_LIMIT bytes when it names fewer than the default (the app reads the
// same variable), so tests need not write gigabytes.
Extract::Limits limits() {
    Extract::Limits limits;
    if (const char* named = std::getenv("CARTWHEEL_UNPACK_LIMIT")) {
        const long long wanted = std::atoll(named);
        if (wanted > 0 && wanted < limits.totalBytes) limits.totalBytes = wanted;
    }
    return limits;
}

} // namespace

int main(int argc, char** argv) {
    if (parentIsGone()) {
        std::fprintf(stderr, "cartwheel-unzip: the program that started it has ended\n");
        return 1;
    }
    // Entry names are UTF-8; messages stay in the C locale so "No space left on device" reads
    // the same everywhere.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8") && !std::setlocale(LC_CTYPE, "UTF-8"))
        std::setlocale(LC_CTYPE, "");

    if (argc != 5 || std::strcmp(argv[1], "-x") != 0 || std::strcmp(argv[2], "-k") != 0) {
        std::fprintf(stderr, "usage: cartwheel-unzip -x -k ARCHIVE DESTINATION\n");
        return 2;
    }
    const std::string error = Extract::run(argv[3], argv[4], limits());
    if (!error.empty()) {
        std::fprintf(stderr, "cartwheel-unzip: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
