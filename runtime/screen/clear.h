// CLS and VIEW PRINT: clearing the write page and setting its text scrolling region.
//
// Both act on the write page only and leave the cursor homed with no held wrap. A CLS that
// raises an error changes nothing; so does a VIEW PRINT with rows out of range.
// Program thread only.
#pragma once

#include <cstdint>

// passed bits for cls_statement.
constexpr uint32_t cls_type_given = 1;
constexpr uint32_t cls_fill_given = 2;

// CLS [type] [, fill colour]. type 0: whole image; 1: graphics viewport only (text: nothing
// cleared); 2: the text scrolling region; none: region plus the bottom row (text) or viewport
// (graphics). The fill colour defaults to background_color.
void cls_statement(int32_t type, uint32_t fill, uint32_t passed);
// VIEW PRINT [top TO bottom]; rows_given is 1 when the two rows were written.
void view_print_statement(int32_t top, int32_t bottom, int32_t rows_given);
