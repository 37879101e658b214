// Where the current mouse record lies on the shown page: in frame pixels on a graphics page, in
// text columns and rows on a text page. The window position of the record is mapped back through
// the latest placement of the frame in the window, so a scaled or letterboxed window still reads
// in frame pixels. Program thread.
#pragma once

#include <cstdint>

float mouse_x();
float mouse_y();
// The same for any record of the ring (INT 33h reads the newest one).
struct mouse_record;
float mouse_x_of(const mouse_record& record);
float mouse_y_of(const mouse_record& record);

// The mapping itself, for one axis: window position, the placement's first pixel and scale, the
// shown frame's size, the page's size in its own units and the font's cell size (0 for a
// graphics page).
float mouse_axis_position(int32_t window_position, int32_t placement_first, float placement_scale,
                          int32_t shown_size, int32_t page_size, int32_t cell_size);
