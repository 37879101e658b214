// The loaded-font glyph engine (see font_engine.h): every request fails.
#include "runtime/screen/font_engine.h"

int32_t font_engine_advance(int32_t font_handle, uint32_t code_point) {
    (void)font_handle;
    (void)code_point;
    return -1;
}
