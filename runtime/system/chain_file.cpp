// Writing and parsing the hand-over file (see chain_file.h). The parser reads word by word
// through a cursor that never passes the end of the bytes; every check of a record is made
// against the shape the screen will have, so a record that lands on a page never claims a size,
// a mode or a cursor that the page cannot hold.
#include "runtime/system/chain_file.h"

#include "runtime/core/run_state.h"
#include "runtime/screen/fonts.h"
#include "runtime/system/chain_record.h"
#include "runtime/core/byte_order.h"

#include <cstdlib>
#include <cstring>

namespace {

// ---- Writing ------------------------------------------------------------------------------------

struct byte_buffer {
    // Owned by the builder: allocated through realloc and released with free; once failed is set
    // it stays set.
    uint8_t* bytes;
    size_t count;
    size_t capacity;
    bool failed;
};

// After any failure every later append does nothing, so chain_file_build checks failed only once,
// at the end. Capacity starts at 4096 and doubles until the new bytes fit: 4000 held plus 200 more
// gives 8192. A failed realloc leaves the old block in bytes, so it can still be freed.
void append(byte_buffer& b, const void* bytes, size_t count) {
    if (b.failed) return;
    if (b.count + count > b.capacity) {
        size_t capacity = b.capacity ? b.capacity : 4096;
        while (capacity < b.count + count)
            capacity *= 2;
        auto* grown = static_cast<uint8_t*>(realloc(b.bytes, capacity));
        if (!grown) {
            b.failed = true;
            return;
        }
        b.bytes = grown;
        b.capacity = capacity;
    }
    std::memcpy(b.bytes + b.count, bytes, count);
    b.count += count;
}

void append_word(byte_buffer& b, uint32_t value) {
    uint8_t word[4];
    // Written least significant byte first, matching load_le in read_word.
    store_le(word, value, 4);
    append(b, word, 4);
}

// Decides which screen tag is written: a page 0 whose cells lie inside the emulated memory block
// is described by its mode, any other by an explicit image shape. A null block means no.
bool in_emulated_memory(const uint8_t* data) {
    const auto at = reinterpret_cast<uintptr_t>(data);
    const auto start = reinterpret_cast<uintptr_t>(emulated_memory);
    return emulated_memory && at >= start && at < start + emulated_memory_size;
}

// The page number of a slot among the pages that travel, or -1.
int32_t page_number_of(int32_t slot) {
    // Only the first chain_page_limit entries are searched, so a slot beyond them counts as not
    // travelling.
    for (int32_t n = 0; n < page_count && n < chain_page_limit; n++)
        if (page_table[n] == slot) return n;
    return -1;
}

// Layout per page: tag, page number, the raw cells or pixels, then the fixed-size encoded record.
// A slot not in use writes nothing at all.
void append_page(byte_buffer& b, int32_t n) {
    const img_rec* rec = img_in_use(page_table[n]);
    if (!rec) return;
    append_word(b, chain_tag_page);
    append_word(b, uint32_t(n));
    const size_t bytes = image_bytes(rec);
    const size_t start = b.count;
    append(b, rec->data, bytes);
    // The cells are copied again word by word: the frame builder may read them meanwhile.
    if (!b.failed) shared_move(b.bytes + start, rec->data, bytes);
    uint8_t record[chain_record_bytes];
    chain_record_encode(rec, record);
    append(b, record, sizeof record);
}

// Without a page 0 the section is just its end word; the parser then keeps its default 80 by 25
// text shape.
void append_screen_section(byte_buffer& b) {
    const img_rec* page0 = img_in_use(page_table[0]);
    if (!page0) {
        append_word(b, chain_section_end);
        return;
    }
    if (in_emulated_memory(page0->data)) {
        append_word(b, chain_tag_mode);
        append_word(b, page0->compatible_mode);
        if (page0->text) {
            append_word(b, chain_tag_text_size);
            append_word(b, page0->width);
            append_word(b, page0->height);
        }
    } else {
        append_word(b, chain_tag_image);
        append_word(b, page0->compatible_mode);
        append_word(b, page0->width);
        append_word(b, page0->height);
    }
    // Numbers above 31 are loaded fonts and are not carried; the parser accepts only built-in
    // numbers here.
    if (page0->font <= 31) {
        append_word(b, chain_tag_font);
        append_word(b, uint32_t(page0->font));
    }
    const int32_t write_number = page_number_of(write_page.slot.load());
    // Pages go in number order with the write page held back and appended last.
    for (int32_t n = 0; n < page_count && n < chain_page_limit; n++)
        if (n != write_number && page_table[n] != 0) append_page(b, n);
    if (write_number >= 0) append_page(b, write_number);
    const int32_t display_number = page_number_of(display_page.slot.load());
    append_word(b, chain_tag_pages);
    // The pages tag is written even when the write or display page is not among the travelling
    // pages; 0 stands in for it then.
    append_word(b, uint32_t(write_number >= 0 ? write_number : 0));
    append_word(b, uint32_t(display_number >= 0 ? display_number : 0));
    // Mode 32 carries no palette. Each of the 256 entries goes out with its top byte forced to
    // 0xFF.
    if (page0->compatible_mode != 32 && page0->palette) {
        append_word(b, chain_tag_palette);
        for (size_t i = 0; i < 256; i++)
            append_word(b, palette_load(page0->palette, i) | 0xFF000000u);
    }
    append_word(b, chain_section_end);
}

// ---- Parsing ------------------------------------------------------------------------------------

struct reader {
    const uint8_t* bytes;
    size_t count;
    size_t at;
};

bool read_word(reader& r, uint32_t* value) {
    // Comparing what remains instead of at + 4 cannot overflow, since at never passes count: with
    // count 10 and at 8 only 2 bytes remain and the read fails.
    if (r.count - r.at < 4) return false;
    *value = uint32_t(load_le(r.bytes + r.at, 4));
    r.at += 4;
    return true;
}

// The next word without taking it; false at the end.
bool peek_word(const reader& r, uint32_t* value) {
    // Reads from a copy, so the cursor of r stays where it was.
    reader copy = r;
    return read_word(copy, value);
}

const uint8_t* take_bytes(reader& r, size_t count) {
    if (r.count - r.at < count) return nullptr;
    const uint8_t* p = r.bytes + r.at;
    r.at += count;
    return p;
}

// Words above INT32_MAX are rejected before the cast, so 0xFFFFFFFF can never pass as -1. Both
// bounds are inclusive.
bool read_small(reader& r, int32_t low, int32_t high, int32_t* value) {
    uint32_t word = 0;
    if (!read_word(r, &word) || word > uint32_t(INT32_MAX)) return false;
    if (int32_t(word) < low || int32_t(word) > high) return false;
    *value = int32_t(word);
    return true;
}

bool read_folder(reader& r, chain_state* s) {
    uint32_t length = 0;
    // The length must be 1 to 4095 with no zero byte inside, so the copy plus its terminator
    // always fits the 4096-byte folder.
    if (!read_word(r, &length) || length == 0 || length > chain_max_folder_bytes) return false;
    const uint8_t* text = take_bytes(r, length);
    if (!text || std::memchr(text, 0, length)) return false;
    std::memcpy(s->folder, text, length);
    s->folder[length] = '\0';
    return true;
}

bool read_screen_shape(reader& r, chain_state* s) {
    uint32_t tag = 0;
    // Without a screen tag the pages are those of the start-up screen.
    s->shape = {80, 25, 2, 0};
    if (!peek_word(r, &tag)) return false;
    if (tag == chain_tag_mode) {
        // Cannot fail, since the peek just saw this word.
        read_word(r, &tag);
        if (!read_small(r, 0, 13, &s->mode) || !is_screen_mode(s->mode)) return false;
        s->has_mode = true;
        if (s->mode != 0) {
            const screen_mode_info* m = mode_info(s->mode);
            s->shape = {m->screen_width, m->screen_height, m->bytes_per_pixel, s->mode};
        } else if (peek_word(r, &tag) && tag == chain_tag_text_size) {
            read_word(r, &tag);
            if (!read_small(r, 1, 255, &s->columns) || !read_small(r, 1, 255, &s->rows))
                return false;
            s->has_text_size = true;
            s->shape = {s->columns, s->rows, 2, 0};
        }
    } else if (tag == chain_tag_image) {
        read_word(r, &tag);
        if (!read_small(r, 0, 256, &s->image_mode) || !mode_info(s->image_mode) ||
            !read_small(r, 1, chain_max_side, &s->image_width) ||
            !read_small(r, 1, chain_max_side, &s->image_height))
            return false;
        s->has_image = true;
        const int32_t limit = s->image_mode == 0 ? max_text_side : max_image_side;
        if (s->image_width > limit || s->image_height > limit) return false;
        s->shape = {s->image_width, s->image_height, mode_info(s->image_mode)->bytes_per_pixel,
                    s->image_mode};
    }
    // Sides of up to 4096 are allowed, so this byte limit is the real bound: 1024 by 768 at 4
    // bytes is 3,145,728 and passes; 1280 by 1024 at 4 bytes is 5,242,880 and fails.
    const size_t bytes =
        size_t(s->shape.width) * size_t(s->shape.height) * size_t(s->shape.bytes_per_pixel);
    return bytes <= chain_max_page_bytes;
}

bool text_state_fits(const img_rec& rec, int32_t columns, int32_t rows) {
    // A graphics page narrower or lower than one cell would give 0 columns or rows; clamping to 1
    // still lets a cursor at 1,1 pass.
    if (columns < 1) columns = 1;
    if (rows < 1) rows = 1;
    return rec.cursor_x >= 1 && rec.cursor_x <= columns && rec.cursor_y >= 1 &&
           rec.cursor_y <= rows && rec.top_row >= 1 && rec.top_row <= rec.bottom_row &&
           rec.bottom_row <= rows && rec.cursor_show <= 1 && rec.cursor_first_line <= 31 &&
           rec.cursor_last_line <= 31 && rec.wrap_pending <= 2 && rec.print_mode <= 3;
}

bool graphics_state_fits(const img_rec& rec) {
    return rec.view_x1 >= 0 && rec.view_x1 <= rec.view_x2 && rec.view_x2 < rec.width &&
           rec.view_y1 >= 0 && rec.view_y1 <= rec.view_y2 && rec.view_y2 < rec.height &&
           rec.view_offset_x >= -max_image_side && rec.view_offset_x <= max_image_side &&
           rec.view_offset_y >= -max_image_side && rec.view_offset_y <= max_image_side &&
           rec.clipping_or_scaling <= 2 && chain_record_reals_finite(rec);
}

// A record fits the page it lands on: same shape, a font of the built-in set (or a loaded one,
// which the page's own font replaces), colours of its depth, a cursor and views inside it.
bool record_fits(const img_rec& rec, const chain_shape& shape) {
    // Every page must match the screen shape exactly, and the text flag must be 1 on mode 0 and 0
    // on any other mode.
    if (rec.width != shape.width || rec.height != shape.height ||
        rec.bytes_per_pixel != shape.bytes_per_pixel || rec.compatible_mode != shape.mode ||
        rec.text != (shape.mode == 0 ? 1 : 0))
        return false;
    if (rec.font <= 31 && !is_builtin_font(rec.font)) return false;
    // Only mode 32 may hold colours above 255.
    if (shape.mode != 32 && (rec.color > 255 || rec.background_color > 255 || rec.draw_color > 255))
        return false;
    if (rec.transparent_color < -1 || rec.transparent_color > 255 || rec.dont_blend > 1)
        return false;
    if (shape.mode == 0) return text_state_fits(rec, rec.width, rec.height);
    // A loaded font is measured as font 16, because the page's own font replaces it.
    const int32_t font = rec.font <= 31 ? rec.font : 16;
    const int32_t cell_width = font_cell_width(font);
    const int32_t cell_height = font_cell_height(font);
    if (cell_width <= 0 || cell_height <= 0) return false;
    return text_state_fits(rec, rec.width / cell_width, rec.height / cell_height) &&
           graphics_state_fits(rec);
}

bool read_page(reader& r, chain_state* s) {
    // Fills the next free slot; the caller has already checked that page_count is below the limit.
    chain_page& page = s->pages[s->page_count];
    if (!read_small(r, 0, chain_page_limit - 1, &page.number)) return false;
    // A page number already read makes the file damaged.
    for (int32_t i = 0; i < s->page_count; i++)
        if (s->pages[i].number == page.number) return false;
    // The size comes from the shape, not from the file, so every page takes exactly the same
    // number of bytes.
    page.pixel_bytes =
        size_t(s->shape.width) * size_t(s->shape.height) * size_t(s->shape.bytes_per_pixel);
    page.pixels = take_bytes(r, page.pixel_bytes);
    const uint8_t* record = take_bytes(r, chain_record_bytes);
    if (!page.pixels || !record) return false;
    chain_record_decode(record, &page.record);
    if (!record_fits(page.record, s->shape)) return false;
    // Counted only after every check has passed.
    s->page_count++;
    return true;
}

// Tags after the screen shape, each in its place; the first word that is not the next possible
// tag ends the section and must be its end word.
bool read_tagged_blocks(reader& r, chain_state* s) {
    uint32_t tag = 0;
    if (!read_word(r, &tag)) return false;
    if (tag == chain_tag_font) {
        if (!read_small(r, 0, 31, &s->font) || !is_builtin_font(s->font)) return false;
        s->has_font = true;
        if (!read_word(r, &tag)) return false;
    }
    while (tag == chain_tag_page) {
        // The limit is tested before read_page writes into pages[page_count].
        if (s->page_count == chain_page_limit || !read_page(r, s) || !read_word(r, &tag))
            return false;
    }
    if (tag == chain_tag_pages) {
        if (!read_small(r, 0, chain_page_limit - 1, &s->active_page) ||
            !read_small(r, 0, chain_page_limit - 1, &s->visual_page))
            return false;
        s->has_page_choice = true;
        if (!read_word(r, &tag)) return false;
    }
    if (tag == chain_tag_palette) {
        for (uint32_t& colour : s->palette)
            if (!read_word(r, &colour)) return false;
        s->has_palette = true;
        if (!read_word(r, &tag)) return false;
    }
    return tag == chain_section_end;
}

// The COMMON block: its length (within the limit) and bytes that make a valid block.
bool read_common(reader& r, chain_state* s) {
    uint32_t length = 0;
    // A length of 0 passes here; common_block_valid decides whether it is a valid block.
    if (!read_word(r, &length) || length > common_block_limit) return false;
    const uint8_t* block = take_bytes(r, length);
    if (!block || !common_block_valid(block, length)) return false;
    // Points into the parsed bytes, so it is valid only while they live.
    s->common = block;
    s->common_bytes = length;
    return true;
}

} // namespace

bool chain_file_build(const char* folder, uint8_t** bytes, size_t* count) {
    byte_buffer b = {};
    const size_t folder_length = strlen(folder);
    // Layout: start word, folder length, folder bytes without a terminator, screen section,
    // optional COMMON tag with length and block, then a closing 0 word.
    append_word(b, chain_file_start);
    append_word(b, uint32_t(folder_length));
    append(b, folder, folder_length);
    append_screen_section(b);
    size_t common_bytes = 0;
    const uint8_t* common = common_outgoing(&common_bytes);
    if (common) {
        append_word(b, chain_tag_common);
        append_word(b, uint32_t(common_bytes));
        append(b, common, common_bytes);
    }
    append_word(b, 0);
    // On failure the partial buffer is freed and the outputs are left untouched.
    if (b.failed) {
        free(b.bytes);
        return false;
    }
    *bytes = b.bytes;
    *count = b.count;
    return true;
}

bool chain_file_parse(const uint8_t* bytes, size_t count, chain_state* s) {
    // Zeroing clears every has_ flag, the page count and the common pointer before parsing begins.
    std::memset(s, 0, sizeof *s);
    reader r = {bytes, count, 0};
    uint32_t start = 0;
    uint32_t last = 0;
    if (!read_word(r, &start) || start != chain_file_start) return false;
    if (!read_folder(r, s) || !read_screen_shape(r, s) || !read_tagged_blocks(r, s)) return false;
    if (!read_word(r, &last)) return false;
    // After the screen section the next word is either 263, followed by the block and then the
    // closing 0, or the closing 0 itself. Any other word fails at the next check.
    if (last == chain_tag_common && !read_common(r, s)) return false;
    if (s->common && !read_word(r, &last)) return false;
    if (last != 0) return false;
    // Bytes left after the closing word also make the file damaged.
    return r.at == r.count;
}
