#pragma once

#include <QString>

class QQmlApplicationEngine;

// A window that says one sentence and ends the program when the player closes it: for what
// keeps Cartwheel from starting at all, told to a player who started it from the desktop. It
// needs a display and nothing else: no support folder, no settings, and it writes nothing.
// Answers the exit status 1; without a display it shows nothing and answers 1 at once.
int runSentenceWindow(int argc, char** argv, const QString& sentence);

// The window itself, in `engine`: the QML type loaded with its sentence; false when it did not
// load.
bool loadSentenceWindow(QQmlApplicationEngine& engine, const QString& sentence);
