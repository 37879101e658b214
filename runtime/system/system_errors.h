// Error numbers of the system services beyond the shared ones in runtime/core/errors.h.
#pragma once

#include <cstdint>

// A desktop service asked for in hosted mode (a critical error: its box ends the process).
constexpr int32_t error_function_unavailable = 262;
