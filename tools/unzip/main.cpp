// cartwheel-unzip -x -k ARCHIVE DESTINATION: ditto's unpacking contract on systems without it.
// Exit status 0 means the archive's contents lie in DESTINATION; otherwise the reason is on
// standard error.
#include "Extract.h"

#include <clocale>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // Entry names are UTF-8; messages stay in the C locale so "No space left on device" reads
    // the same everywhere.
    if (!std::setlocale(LC_CTYPE, "C.UTF-8") && !std::setlocale(LC_CTYPE, "UTF-8"))
        std::setlocale(LC_CTYPE, "");

    if (argc != 5 || std::strcmp(argv[1], "-x") != 0 || std::strcmp(argv[2], "-k") != 0) {
        std::fprintf(stderr, "usage: cartwheel-unzip -x -k ARCHIVE DESTINATION\n");
        return 2;
    }
    const std::string error = Extract::run(argv[3], argv[4]);
    if (!error.empty()) {
        std::fprintf(stderr, "cartwheel-unzip: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
