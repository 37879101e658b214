// Taking over a hand-over file at the start of a program. The file is trusted only when its
// name has the one fixed form, it is this user's private regular file, and every word of it
// checks out against the screen it describes; then it is applied whole. Whatever the outcome,
// the file of that exact name is deleted and COMMAND$ loses the hand-over ending. A screen that
// does not come out in the shape the file promised is put back to the start-up screen, so the
// program starts on a screen of one piece.
#include "runtime/system/chain.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/platform/file_io.h"
#include "runtime/platform/private_file.h"
#include "runtime/platform/process.h"
#include "runtime/screen/console_output.h"
#include "runtime/screen/image.h"
#include "runtime/system/chain_file.h"
#include "runtime/system/chain_record.h"
#include "runtime/system/common_block.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t passed_mode = 1;
constexpr uint32_t passed_active = 4;
constexpr uint32_t passed_visual = 8;
constexpr uint32_t passed_columns_rows = 3;
constexpr uint32_t passed_handle = 1;

bool shape_matches(const img_rec* rec, const chain_shape& shape) {
    return rec && rec->width == shape.width && rec->height == shape.height &&
           rec->bytes_per_pixel == shape.bytes_per_pixel && rec->compatible_mode == shape.mode;
}

// SCREEN, WIDTH or the new image the file names, then its font.
void make_screen(const chain_state& s) {
    if (s.has_mode && s.mode != 0) screen_statement(s.mode, 0, 0, 0, 0, passed_mode);
    if (s.has_text_size) width_statement(0, s.columns, s.rows, passed_columns_rows);
    if (s.has_image) {
        const int32_t handle = create_image(s.image_width, s.image_height, s.image_mode, 1);
        if (handle < 0) screen_statement(handle, 0, 0, 0, 0, passed_mode);
    }
    if (s.has_font) set_font(s.font, 0, passed_handle);
}

// The pages the file carries, made and checked; false when one is missing or of another shape.
bool make_pages(const chain_state& s) {
    for (int32_t i = 0; i < s.page_count; i++) {
        const int32_t slot = ensure_page(s.pages[i].number);
        if (slot == 0 || !shape_matches(img_at(slot), s.shape)) return false;
    }
    return shape_matches(img_in_use(page_table[0]), s.shape);
}

void fill_pages(const chain_state& s) {
    for (int32_t i = 0; i < s.page_count; i++) {
        img_rec* live = img_at(page_table[s.pages[i].number]);
        shared_move(live->data, s.pages[i].pixels, s.pages[i].pixel_bytes);
        // Only values travel: size, mode, flags, data, palette and lock stay the live record's own.
        chain_record_copy_values(s.pages[i].record, live);
    }
    img_rec* page0 = img_at(page_table[0]);
    if (s.has_palette && page0->palette)
        for (size_t i = 0; i < 256; i++)
            palette_store(page0->palette, i, s.palette[i]);
}

// The start-up screen again, after a screen that did not come out as the file said.
void start_up_screen_again() {
    pending_error.store(0);
    event_pending.store(0);
    pending_width = {80, 25, 16};
    screen_statement(0, 0, 0, 0, 0, passed_mode);
    pending_error.store(0);
    event_pending.store(0);
}

bool apply(const chain_state& s) {
    const bool locked = screen_lock_begin();
    make_screen(s);
    bool made = pending_error.load() == 0 && make_pages(s);
    if (made && s.has_page_choice) {
        screen_statement(0, 0, s.active_page, s.visual_page, 0, passed_active | passed_visual);
        made = pending_error.load() == 0;
    }
    if (made) fill_pages(s);
    shadow_valid.store(0);
    screen_lock_end(locked);
    if (!made) start_up_screen_again();
    return made;
}

bool folder_exists(const char* folder) {
    uint64_t device = 0;
    uint64_t inode = 0;
    return fs_kind(folder, &device, &inode) == 1;
}

void shorten_command_line() {
    int32_t length = command_line->len - int32_t(chain_tag_length + chain_file_name_length);
    if (length > 0) length--;
    rt_str* shorter = str_new(uint32_t(length), false);
    std::memcpy(shorter->data, command_line->data, size_t(length));
    str_free(command_line);
    command_line = shorter;
}

} // namespace

bool chain_restore_from_file(const char* name) {
    if (!chain_file_name_valid(name, strlen(name))) return false;
    uint8_t* bytes = nullptr;
    size_t count = 0;
    const bool read = private_file_read(name, chain_max_file_bytes, &bytes, &count);
    fs_delete_file(name);
    if (!read) return false;
    static chain_state state;
    const bool parsed = chain_file_parse(bytes, count, &state);
    // The COMMON values are the program's own data: they are kept even when the screen could
    // not be made as the file said.
    if (parsed && state.common) {
        auto* common = static_cast<uint8_t*>(std::malloc(state.common_bytes));
        if (common) std::memcpy(common, state.common, state.common_bytes);
        common_set_incoming(common, state.common_bytes);
    }
    bool applied =
        parsed && folder_exists(state.folder) && apply(state) && change_directory(state.folder);
    free(bytes);
    // A console program writes to its standard output whatever screen it was handed: the
    // screen's pages are made, but the console stays the write page.
    if (options.console_only && console_image_handle != 0) set_write_page(console_image_handle);
    return applied;
}

void restore_chain_state() {
    const rt_str* line = command_line;
    constexpr size_t ending = chain_tag_length + chain_file_name_length;
    if (!line || line->len < int32_t(ending)) return;
    const char* end = reinterpret_cast<const char*>(line->data) + line->len;
    if (std::memcmp(end - 4, ".tmp", 4) != 0 ||
        std::memcmp(end - ending, chain_tag, chain_tag_length) != 0 ||
        std::memcmp(end - chain_file_name_length, "chain", 5) != 0)
        return;
    char name[chain_file_name_length + 1] = {};
    std::memcpy(name, end - chain_file_name_length, chain_file_name_length);
    chain_restore_from_file(name);
    shorten_command_line();
}
