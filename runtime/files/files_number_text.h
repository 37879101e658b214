// How FILES writes its free-space figure: as STR$ writes a 64-bit integer (a blank before a
// number that is not negative).
#pragma once

#include <cstddef>
#include <cstdint>

void files_number_text(int64_t value, char* out, size_t capacity);
