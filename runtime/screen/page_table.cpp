// Screen pages, the current images and the screen lock.
//
// page_table maps page numbers to slots (0 = not made yet); page 0 is the screen proper and
// every other page copies its size and mode and shares its palette. write_page, read_page and
// display_page always name live images: whoever releases an image moves these roles first. Page
// numbers stop at 4095 so that a stray number cannot grow the table without bound.
//
// The screen lock keeps the frame builder away while pages are replaced or resized: the program
// thread turns screen_lock_state from 0 to 1 and waits for the builder to answer 2, changes the
// pages, then stores 0. It is in force only while frames are built on another thread
// (auto_display non-zero and screen_lock_enabled set).
#include "runtime/screen/image.h"

#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/platform/threads.h"

#include <cstdlib>
#include <cstring>

int32_t* page_table = nullptr;
int32_t page_count = 0;
int32_t active_page_number = 0;
bool page0_is_program_image = false;

image_ref write_page = {};
image_ref read_page = {};
image_ref display_page = {};

std::atomic<int32_t> screen_lock_state{0};
std::atomic<int32_t> screen_lock_enabled{0};
std::atomic<int32_t> shadow_valid{0};

pending_width_request pending_width = {-1, -1, -1};
bool initial_screen = false;

namespace {} // namespace

bool grow_page_table(int32_t entries) {
    if (entries <= page_count) return true;
    auto* grown = static_cast<int32_t*>(realloc(page_table, size_t(entries) * sizeof(int32_t)));
    if (!grown) return false;
    std::memset(grown + page_count, 0, size_t(entries - page_count) * sizeof(int32_t));
    page_table = grown;
    page_count = entries;
    return true;
}

void set_image_ref(image_ref& ref, int32_t slot) {
    ref.slot.store(slot, std::memory_order_relaxed);
    ref.rec.store(slot ? img_at(slot) : nullptr, std::memory_order_release);
}

void pages_startup() {
    page_count = 0;
    if (!grow_page_table(1)) raise_error(critical_out_of_memory_3);
    page_table[0] = 0;
    page_count = 1;
    active_page_number = 0;
    page0_is_program_image = false;
    set_image_ref(write_page, 0);
    set_image_ref(read_page, 0);
    set_image_ref(display_page, 0);
    pending_width = {-1, -1, -1};
    initial_screen = false;
}

int32_t ensure_page(int32_t n) {
    if (n < 0 || n > max_page_number) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    if (n >= page_count && !grow_page_table(n + 1)) {
        raise_error(error_out_of_memory);
        return 0;
    }
    if (page_table[n] != 0) return page_table[n];
    const img_rec* page0 = img_in_use(page_table[0]);
    if (!page0) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    const int32_t mode = page0->compatible_mode;
    uint8_t* data = allocate_image_data(page0->width, page0->height, mode);
    const int32_t slot = data
                             ? init_image_record_using(data, mode == 32 ? nullptr : page0->palette,
                                                       owns_data, page0->width, page0->height, mode)
                             : 0;
    if (slot == 0) {
        free(data);
        raise_error(error_out_of_memory);
        return 0;
    }
    img_rec* rec = img_at(slot);
    shared_store(rec->flags, rec->flags | screen_page);
    set_image_font(page0->font, rec);
    page_table[n] = slot;
    return slot;
}

void reset_colors() {
    img_rec* rec = write_image();
    rec->color = 15;
    rec->background_color = 0;
    switch (rec->compatible_mode) {
    case 0:
        rec->color = 7;
        break;
    case 1:
    case 10:
        rec->color = 3;
        break;
    case 2:
    case 11:
        rec->color = 1;
        break;
    case 32:
        rec->color = 0xFFFFFFFFu;
        rec->background_color = 0xFF000000u;
        break;
    default:
        break;
    }
    rec->draw_color = rec->color;
}

void reset_scroll_region() {
    img_rec* rec = write_image();
    const int32_t rows = image_text_rows(rec);
    rec->top_row = 1;
    if (rec->cursor_y > rows) shared_store(rec->cursor_y, 1);
    rec->bottom_row = int16_t(rows - 1 > 1 ? rows - 1 : 1);
}

void discard_upper_pages() {
    for (int32_t n = 1; n < page_count; n++) {
        const int32_t slot = page_table[n];
        if (slot == 0) continue;
        if (display_page.slot.load() == slot) set_image_ref(display_page, page_table[0]);
        if (read_page.slot.load() == slot) set_image_ref(read_page, display_page.slot.load());
        if (write_page.slot.load() == slot) set_image_ref(write_page, display_page.slot.load());
        destroy_image(slot);
        page_table[n] = 0;
    }
    page_count = 1;
}

bool screen_lock_begin() {
    if (auto_display.load() == 0 || screen_lock_enabled.load() == 0) return false;
    int32_t idle = 0;
    screen_lock_state.compare_exchange_strong(idle, 1);
    while (screen_lock_state.load(std::memory_order_acquire) != 2) {
        // The exit sequence stops building frames before it waits for this thread to park.
        if (stop_program.load()) park_program_thread();
        sleep_ms(0);
    }
    return true;
}

void screen_lock_end(bool taken) {
    if (taken) screen_lock_state.store(0, std::memory_order_release);
}
