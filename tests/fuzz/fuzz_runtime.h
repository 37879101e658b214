// What a fuzz target over the runtime needs around each input: the runtime's tables prepared
// once (no threads, no window), and the error an input raised taken so the next input starts
// clean.
#pragma once

#include "runtime/core/errors.h"
#include "runtime/process/startup.h"

inline void fuzz_runtime_ready() {
    static const bool ready = [] {
        runtime_prepare_headless();
        return true;
    }();
    (void)ready;
}

inline int32_t fuzz_take_error() {
    const int32_t n = pending_error.exchange(0);
    event_pending.store(0);
    return n;
}
