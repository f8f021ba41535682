#pragma once

#include <QString>

// How one emulator run ended.
struct LaunchResult {
    int status = 0;         // exit code, or the signal number when a signal ended the process
    double seconds = 0.0;   // from just before the start until the end was reported
    QString errorText;      // the first 8192 bytes of standard error, decoded as UTF-8
    bool signalled = false; // a signal ended the process, and `status` is its number

    // Whether the program crashed: a crash signal ended it (a segmentation fault, a bus error,
    // an illegal instruction, an arithmetic fault, an abort, a bad system call or a trap), or
    // it exited with 128 plus such a signal's number, the way a shell or an AppImage's runtime
    // passes on the crash of the program it started. Quitting by SIGTERM, SIGINT, SIGHUP or
    // SIGKILL is no crash.
    bool crashed() const;
};
