// `cartwheel`, the program the player starts, where the window and the command line are
// programs of their own: it links no Qt and only hands the process on, with the same arguments.
// Without any argument it becomes the window's program at once; with any it becomes the
// command-line program, which reads them (and opens the window itself when they ask for it).
// The programs it becomes check the arguments and the environment themselves.
#include "EntryTexts.h"
#include "platform/HelperLaunch.h"

#include <cstdio>
#include <string>

int main(int argc, char* argv[]) {
    const bool window = argc <= 1;
    const std::string program =
        HelperLaunch::pathFor(HelperLaunch::runningProgramFolder(),
                              window ? CARTWHEEL_WINDOW_PROGRAM : CARTWHEEL_CLI_PROGRAM);
    const int error = HelperLaunch::become(program, argv);
    const std::string sentence = window ? EntryTexts::windowProgramFailed(program, error)
                                        : EntryTexts::commandProgramFailed(program, error);
    std::fprintf(stderr, "%s\n", sentence.c_str());
    return 1;
}
