#pragma once

// The program's names, under which its settings are kept; set by the window and the command
// line alike before anything reads a setting.
namespace AppNames {
void set();
} // namespace AppNames
