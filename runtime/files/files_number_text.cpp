// The free-space figure of FILES in STR$'s form for 64-bit integers.
//
// A hook for the number formatter: until STR$ of a 64-bit integer is part of the runtime, the
// same text (blank or minus sign, then the decimal digits) is written here.
#include "runtime/files/files_number_text.h"

#include <cinttypes>
#include <cstdio>

void files_number_text(int64_t value, char* out, size_t capacity) {
    std::snprintf(out, capacity, "%s%" PRIi64, value < 0 ? "" : " ", value);
}
