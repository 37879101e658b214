// The glyph engine behind fonts loaded at run time (numbers 32 and up).
//
// This system carries no outline-font rasteriser: the engine answers every request with
// nothing, so a loaded font never renders and never advances. Keeping the calls in one place
// lets the measuring code follow the same path a working engine would take.
#pragma once

#include <cstdint>

// Renders one code point in the loaded font with this handle and returns its advance in
// pixels, or -1 when rendering fails.
int32_t font_engine_advance(int32_t font_handle, uint32_t code_point);
