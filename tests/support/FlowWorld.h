#pragma once

#include "FakeServices.h"
#include "PathWithoutAres.h"
#include "ShortestNormalRun.h"
#include "TestHome.h"

#include <QStringLiteral>

namespace detail {
// Made before the services, which keep their files in the home, and gone after them.
struct FlowHome {
    TestHome home;
    PathWithoutAres noAres;
    // The release's emulator runs until the test ends it, which makes a normal run of any
    // length.
    ShortestNormalRun anyRunIsNormal{ShortestNormalRun::kAnyRun};
};
} // namespace detail

// What a flow of the program runs in: a home of its own, no `ares` on PATH, and the fake
// services, which the program's addresses point at from the start. The services' knobs may
// still be set afterwards: they are read per request. The release's emulator runs until
// endEmulator().
class FlowWorld : public detail::FlowHome, public FakeServices {
public:
    FlowWorld() : FakeServices(home.path() + QStringLiteral("/world")) { apply(); }
};
