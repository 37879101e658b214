// Takes the error a statement raised and clears it for the next statement.
#pragma once

#include "runtime/core/errors.h"

inline int32_t take_error() {
    const int32_t n = pending_error.exchange(0);
    event_pending.store(0);
    return n;
}
