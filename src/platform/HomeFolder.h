#pragma once

// Where the program's folders are found: the home folder and the XDG base directories. Set
// right in the environment once, before anything reads it.
namespace HomeFolder {

// Without HOME (or with a relative one) the home is the account's own from the password
// database; XDG base directories that are not absolute paths are dropped, as the XDG rules
// say. False when no home folder can be found at all: nothing may then be written, least of
// all relative to "/".
bool settle();

} // namespace HomeFolder
