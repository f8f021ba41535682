#pragma once

#include <QString>

// What the support folder may hold when an update is offered, as the rows of a data-driven
// test, so that the command line and the window are held to the same cases: the columns
// "installed" (what layOutInstalledCopy lays out) and "kept" (whether the offer says the current
// copy is kept until the new one works: exactly when a copy that runs is installed).
void addInstalledCopyRows();

// Lays out in the support folder the copy a row's "installed" names: nothing, a copy that runs,
// or a copy without its program. False when it cannot.
[[nodiscard]] bool layOutInstalledCopy(const QString& installed);
