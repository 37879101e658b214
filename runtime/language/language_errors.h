// The error numbers the language operations raise, named once for this layer.
#pragma once

#include <cstdint>

namespace language_errors {
constexpr int32_t return_without_gosub = 3;
constexpr int32_t overflow = 6;
constexpr int32_t subscript_out_of_range = 9;
constexpr int32_t duplicate_definition = 10;
constexpr int32_t type_mismatch = 13;
constexpr int32_t no_resume = 19;
constexpr int32_t resume_without_error = 20;
} // namespace language_errors
