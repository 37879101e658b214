// What the frame builder's page paths share: the shadows of the last build, the remembered text
// state, and the slot the current build fills.
//
// Only the building thread touches any of this (one thread at a time; the hand-over between the
// timer thread and the program thread goes through auto_display). Shadows only grow and are
// never freed; their sizes start at 1 so that the first build finds a mismatch.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/display/frame_ring.h"

struct img_rec;

struct frame_shadows {
    uint8_t* text_shadow; // character byte then attribute byte per cell
    size_t text_shadow_bytes;
    uint8_t* pixel_shadow; // 8-bit pages' pixel bytes
    size_t pixel_shadow_bytes;
    uint32_t palette_shadow[256];
    int32_t previous_cursor_x; // 0-based cell of the cursor at the last text build
    int32_t previous_cursor_y;
    int32_t previous_text_blink;
    int32_t previous_cursor_blink;
};
extern frame_shadows shadows;

// Allocation the builder cannot go on without: critical out-of-memory error when it fails.
void* frame_alloc(size_t bytes);

// Grows a slot's block to the frame pixel size when needed and records the size.
void size_slot(int32_t slot, int32_t width, int32_t height);
// Finishing a build: publish makes the slot the newest ready frame; release returns a slot still
// being written to the free state. Both consume the slot's serial.
void publish_slot(int32_t slot);
void release_slot(int32_t slot);

// The page paths. Each ends by publishing or releasing the slot.
void build_text_page(const img_rec* page, int32_t slot);
void build_8bit_page(img_rec* page, int32_t slot);
void build_32bit_page(const img_rec* page, int32_t slot);

// Lines of a text cell the cursor covers for a cursor shape (first and last line 0-31) in a cell
// ch lines high: first > last when none.
struct cursor_rows {
    int32_t first;
    int32_t last;
};
cursor_rows cursor_shape_rows(int32_t first_line, int32_t last_line, int32_t cell_height);
