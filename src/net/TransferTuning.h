#pragma once

#include "net/BlockRing.h"
#include "net/LowSpeedLimit.h"

// The figures a transfer runs with. A player's downloads use these defaults; tests and
// benchmarks hand other ones to the transport explicitly (Http::send, FileDownloader).
struct TransferTuning {
    LowSpeedLimit lowSpeed;
    RingSize ring; // what a file's body passes through on its way to the hash
};
