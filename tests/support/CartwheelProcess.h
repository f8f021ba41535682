#pragma once

#include "Patience.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class FakeServices;
class TestHome;

// One run of the cartwheel program, in the test's home, against the test's fake services.
struct Run {
    int code = -1; // -1: still running at the time-out (then killed); -2: it crashed
    QStringList out;
    QString err;
};

class Cartwheel {
public:
    Cartwheel(const TestHome& home, const FakeServices* world);

    void start(const QStringList& arguments);
    // Waits with the event loop running, so the fake services in this process can answer.
    Run finish(int ms = patienceMs());
    Run operator()(const QStringList& arguments, int ms = patienceMs());

    QProcessEnvironment env;
    QProcess process;
};
