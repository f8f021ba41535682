/*
 * Prepares a start and hands back its outcome: options are read even when no home folder is found,
 * so the caller can choose its response.
 */
#include "EntryStart.h"

#include "EntryOptions.h"
#include "app/Texts.h"
#include "cli/Console.h"
#include "platform/HelperProgram.h"
#include "platform/HomeFolder.h"

namespace EntryStart {

Start prepare(int argc, char** argv) {
    HelperProgram::takeNameOf(argv[0]);
    const bool homeFound = HomeFolder::settle();
    return {EntryOptions::read(argc, argv), homeFound};
}

int sayNoHomeFolder() {
    Console::err(Texts::noHomeFolder);
    return 1;
}

} // namespace EntryStart
