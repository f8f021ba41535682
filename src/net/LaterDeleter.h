#pragma once

#include <QObject>

// For owners of network objects that may still have queued events when the owner's coroutine
// resumes: deleting them there and then would let those events reach freed memory.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};
