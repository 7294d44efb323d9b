// A transfer's step as its progress reports it, to drive a display without a transfer.
#pragma once

#include "link/transfer.h"

inline tarvex::TransferProgress Step(tarvex::TransferEvent event, tarvex::TransferMode mode,
                                     unsigned program = 0, unsigned block = 0) {
    tarvex::TransferProgress p;
    p.event = event;
    p.mode = mode;
    p.program = program;
    p.block = block;
    return p;
}
