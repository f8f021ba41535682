#include "EntryStart.h"

#include "EntryOptions.h"
#include "app/Texts.h"
#include "cli/Console.h"
#include "platform/HelperProgram.h"
#include "platform/HomeFolder.h"
#include "platform/QtNoise.h"

namespace EntryStart {

std::optional<CliOptions> prepare(int argc, char** argv) {
    HelperProgram::takeNameOf(argv[0]);
    QtNoise::quiet();
    if (!HomeFolder::settle()) {
        Console::err(Texts::noHomeFolder);
        return std::nullopt;
    }
    return EntryOptions::read(argc, argv);
}

} // namespace EntryStart
