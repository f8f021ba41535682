#pragma once

#include <QString>

// How one emulator run ended.
struct LaunchResult {
    int status = 0;       // exit code, or the signal number when a signal ended the process
    double seconds = 0.0; // from just before the start until the end was reported
    QString errorText;    // the first 8192 bytes of standard error, decoded as UTF-8
};
