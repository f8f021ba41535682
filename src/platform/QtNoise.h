#pragma once

// Qt's own complaints that say nothing to a player and nothing we could act on, kept off
// standard error; every other message passes to the handler that was there before.
namespace QtNoise {

// Qt 6.4 warns "Internal problem, this method must only be called once" when a reply it has
// already ended (our abort at a limit) hears of the connection's end from its network thread
// as well. Installed once, at the start of each program.
void quiet();

} // namespace QtNoise
