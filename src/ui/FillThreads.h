#pragma once

// Qt's raster engine hands every fill of more than about a hundred spans to the global thread
// pool in pieces and waits for them. For a window of this size each piece is microseconds of
// work, while starting a thread per core and waking them for each of the first frame's fills
// took longer than drawing the frame.
namespace FillThreads {
// Limits the pool to one thread and starts it now, before the first frame needs it.
void keepOne();
} // namespace FillThreads
