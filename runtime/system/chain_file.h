// The hand-over file CHAIN writes and the next program reads at its start: the working folder
// and the screen (mode, text size, font, every page with its cells or pixels and its record, the
// active and visual pages, page 0's palette), as 32-bit little-endian words.
//
// Invariants: the parser accepts a file only when every part is well formed and fits the limits
// below and the shape the screen will have; a parsed state never refers to memory outside the
// bytes it was parsed from. Nothing here touches the live screen or the file system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/screen/image.h"
#include "runtime/system/common_block.h"

constexpr uint32_t chain_file_start = 512;
constexpr uint32_t chain_tag_mode = 256;
constexpr uint32_t chain_tag_image = 257;
constexpr uint32_t chain_tag_text_size = 258;
constexpr uint32_t chain_tag_font = 259;
constexpr uint32_t chain_tag_page = 260;
constexpr uint32_t chain_tag_pages = 261;
constexpr uint32_t chain_tag_palette = 262;
// After the screen section: the COMMON values (a common_block.h block), when the giver had any.
constexpr uint32_t chain_tag_common = 263;
constexpr uint32_t chain_section_end = 511;

// Limits of what a hand-over may carry: a longer folder, a larger page or a page number of 8 or
// more makes the file damaged.
constexpr size_t chain_max_folder_bytes = 4095;
constexpr int32_t chain_page_limit = 8;
constexpr int32_t chain_max_side = 4096;
constexpr size_t chain_max_page_bytes = size_t(4) << 20;
constexpr size_t chain_max_file_bytes = 64 + chain_max_folder_bytes +
                                        chain_page_limit * (12 + chain_max_page_bytes + 176) +
                                        4 * 260 + 8 + common_block_limit;

struct chain_page {
    int32_t number;
    const uint8_t* pixels; // into the parsed bytes
    size_t pixel_bytes;
    img_rec record; // decoded values; no pointer in it is set
};

// The shape every page of the restored screen has.
struct chain_shape {
    int32_t width;
    int32_t height;
    int32_t bytes_per_pixel;
    int32_t mode;
};

struct chain_state {
    char folder[chain_max_folder_bytes + 1];
    bool has_mode; // tag 256
    int32_t mode;
    bool has_text_size; // tag 258
    int32_t columns;
    int32_t rows;
    bool has_image; // tag 257
    int32_t image_mode;
    int32_t image_width;
    int32_t image_height;
    bool has_font; // tag 259
    int32_t font;
    int32_t page_count;
    chain_page pages[chain_page_limit];
    bool has_page_choice; // tag 261
    int32_t active_page;
    int32_t visual_page;
    bool has_palette; // tag 262
    uint32_t palette[256];
    chain_shape shape;     // what the pages will be once the screen is made
    const uint8_t* common; // tag 263: a valid COMMON block inside the parsed bytes, or null
    size_t common_bytes;
};

// The bytes of a hand-over file for the folder (without a trailing slash), the live screen and
// the outgoing COMMON block, in a new buffer (free it with std::free). False when memory ran out.
bool chain_file_build(const char* folder, uint8_t** bytes, size_t* count);

// Parses and checks a whole file; false when anything is out of order, out of range or left
// over. state->pages point into bytes.
bool chain_file_parse(const uint8_t* bytes, size_t count, chain_state* state);
