// Images, the image table, screen pages and the statements that shape the screen.
//
// Everything drawn lives in an image: a block of text cells or pixels described by an img_rec.
// Records live in img_table, which grows in blocks of 4096 records that never move once made
// (the frame builder holds a record of the display page while the program thread grows the
// table), so a record pointer stays valid as long as its slot is in use; slot numbers are still
// the only reference kept across calls. A free slot is all zero; slots 0 and 1 are taken at
// start-up and never hold an image, so handles -0 and -1 are never valid.
//
// The screen is a set of images listed in page_table by page number; write_page, read_page and
// display_page name the current output, input and shown images and always name live images.
// Cells, pixels, palettes and the record fields the frame builder reads are accessed through
// page_access.h (see the rules there). Everything here runs on the program thread, except the
// reads of display_page that the frame builder makes.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "runtime/screen/page_access.h"

struct lock_record;

// img_rec.flags bits.
constexpr uint32_t owns_palette = 1;
constexpr uint32_t screen_page = 2;
constexpr uint32_t owns_data = 4;

struct img_rec {
    lock_record* mem_lock;
    uint64_t mem_lock_id;
    uint8_t in_use;
    uint8_t text;
    uint8_t console;
    uint16_t width;  // columns (text) or pixels
    uint16_t height; // rows (text) or pixels
    uint8_t bytes_per_pixel;
    uint8_t bits_per_pixel;
    uint32_t color_mask;
    uint16_t compatible_mode;
    uint32_t color;
    uint32_t background_color;
    uint32_t draw_color;
    int32_t font;
    int16_t top_row;
    int16_t bottom_row;
    int16_t cursor_x;
    int16_t cursor_y;
    uint8_t cursor_show;
    uint8_t cursor_first_line;
    uint8_t cursor_last_line;
    uint8_t* data;
    uint32_t flags;
    uint32_t* palette; // 256 entries 0xAARRGGBB; null for 32-bit images
    int32_t transparent_color;
    uint8_t dont_blend;
    uint8_t wrap_pending;
    uint8_t print_mode;
    // Graphics state block: view_x1 .. draw_scale, copied whole between graphics pages.
    int32_t view_x1;
    int32_t view_y1;
    int32_t view_x2;
    int32_t view_y2;
    int32_t view_offset_x;
    int32_t view_offset_y;
    float gfx_x;
    float gfx_y;
    uint8_t clipping_or_scaling;
    float scaling_x;
    float scaling_y;
    float scaling_offset_x;
    float scaling_offset_y;
    float window_x1;
    float window_y1;
    float window_x2;
    float window_y2;
    double draw_angle;
    double draw_scale;
};

// ---- The table --------------------------------------------------------------------------------

constexpr int32_t img_block_slots = 4096;
// 8192 blocks of 4096 records: 33.5 million images before allocate_image_slot reports 502.
constexpr int32_t img_max_blocks = 8192;

// Block b holds slots b*4096 .. b*4096+4095; entries are written once, when the block is made.
extern std::atomic<img_rec*> img_table[img_max_blocks];
extern int32_t img_capacity;   // slots in the blocks made so far
extern int32_t img_slots_used; // next never-used slot
extern int32_t* img_free_stack;
extern int32_t img_free_count;
extern int32_t img_free_capacity;

// The record of a slot below img_capacity.
inline img_rec* img_at(int32_t slot) {
    return img_table[slot / img_block_slots].load(std::memory_order_acquire) +
           slot % img_block_slots;
}
// The record of slot s when s names an image in use (s < img_slots_used), else null.
img_rec* img_in_use(int32_t slot);

// Bytes of an image's data block, computed in size_t.
inline size_t image_bytes(const img_rec* rec) {
    return size_t(rec->width) * size_t(rec->height) * size_t(rec->bytes_per_pixel);
}

int32_t allocate_image_slot();
int32_t release_image_slot(int32_t slot);
// Frees data and palette by the record's ownership flags, then releases the slot.
void destroy_image(int32_t slot);

// ---- Records ----------------------------------------------------------------------------------

// Largest image side the 16-bit width and height fields hold; text columns and rows are further
// limited to what the signed 16-bit cursor and region fields hold.
constexpr int32_t max_image_side = 65535;
constexpr int32_t max_text_side = 32767;

int32_t init_image_record(uint8_t* memory, int32_t width, int32_t height, int32_t mode);
int32_t new_image(int32_t width, int32_t height, int32_t mode);
// The data block new_image would give an image (cells blank, pixels zero), or null.
uint8_t* allocate_image_data(int32_t width, int32_t height, int32_t mode);
// A record over memory and a palette obtained beforehand, so that a caller can gather all the
// memory a change needs before it changes anything. owned: the owns_data / owns_palette bits
// that apply; a palette that is not owned is lent (a screen page sharing page 0's) and keeps its
// entries. Returns the slot, or 0 when the size does not fit the record.
int32_t init_image_record_using(uint8_t* memory, uint32_t* palette, uint32_t owned, int32_t width,
                                int32_t height, int32_t mode);
void reset_image_fields(int32_t slot);
void set_default_palette(img_rec* rec);
int32_t set_image_font(int32_t font, img_rec* rec);
// Rows of an image in characters: height for text images, height / font height otherwise.
int32_t image_text_rows(const img_rec* rec);
// Cell size of a font number from the font tables; 0 for a number that names no font.
int32_t font_cell_width(int32_t font);
int32_t font_cell_height(int32_t font);

// ---- Modes and palettes -----------------------------------------------------------------------

struct screen_mode_info {
    int32_t mode;
    int32_t screen_width; // pixels when SCREEN makes the mode (0 for 0, 32, 256)
    int32_t screen_height;
    uint8_t bytes_per_pixel;
    uint8_t bits_per_pixel;
    int32_t font;
    uint32_t color;
    uint32_t background_color;
};
// The row of a mode images can be made in (0, 1, 2, 7-13, 32, 256), else null.
const screen_mode_info* mode_info(int32_t mode);
// Modes SCREEN accepts (0, 1, 2, 7-13).
bool is_screen_mode(int32_t mode);

extern uint32_t vga_palette[256];
extern uint32_t ega_palette[64];
extern uint32_t mono_attribute_colors[2][9];

// ---- Pages and the current images -------------------------------------------------------------

// A current image: its slot and its record. Written by the program thread (slot first, record
// last, with release), read by the frame builder through rec (acquire).
struct image_ref {
    std::atomic<int32_t> slot;
    std::atomic<img_rec*> rec;
};
extern image_ref write_page;
extern image_ref read_page;
extern image_ref display_page;

inline img_rec* write_image() {
    return write_page.rec.load(std::memory_order_relaxed);
}
inline img_rec* read_image() {
    return read_page.rec.load(std::memory_order_relaxed);
}
inline img_rec* display_image() {
    return display_page.rec.load(std::memory_order_acquire);
}
void set_image_ref(image_ref& ref, int32_t slot);

// Highest page number; a larger one is error 5.
constexpr int32_t max_page_number = 4095;
extern int32_t* page_table; // slot of each page, 0 = not made yet
extern int32_t page_count;
extern int32_t active_page_number;
// Page 0 is a program image put on screen by a negative SCREEN mode.
extern bool page0_is_program_image;

// Adds zero entries to page_table up to the given count; false when memory ran out.
bool grow_page_table(int32_t entries);
// Makes page n when it does not exist; returns its slot, or 0 after raising an error (5 for a
// bad page number, 7 when its memory cannot be had).
int32_t ensure_page(int32_t n);
void reset_colors();
void reset_scroll_region();
// Discards pages 1 and up (WIDTH); roles held by them move to the display page or page 0.
void discard_upper_pages();
// Empties the page table and the current images (part of images_startup).
void pages_startup();

// ---- Screen lock and shared screen words ------------------------------------------------------

// 0 idle, 1 the program thread asks the frame builder to stand aside, 2 it stands aside.
extern std::atomic<int32_t> screen_lock_state;
// Set by start-up just before the frame-building thread starts.
extern std::atomic<int32_t> screen_lock_enabled;
// The frame builder's shadows describe the display page; cleared by every screen reshape.
extern std::atomic<int32_t> shadow_valid;
// Takes the lock when it is in force (auto_display on and the lock enabled); returns whether it
// was taken, to be passed to screen_lock_end.
bool screen_lock_begin();
void screen_lock_end(bool taken);

// ---- Screen state -----------------------------------------------------------------------------

struct pending_width_request {
    int32_t columns; // -1 when absent
    int32_t rows;
    int32_t font;
};
extern pending_width_request pending_width;
extern bool initial_screen;

// ---- Statements -------------------------------------------------------------------------------
// passed: bit k set when optional argument k+1 was written.

// SCREEN: bits 1 mode, 2 colour switch, 4 active page, 8 visual page, 16 fifth argument.
constexpr uint32_t screen_passed_mode = 1;
constexpr uint32_t screen_passed_color_switch = 2;
constexpr uint32_t screen_passed_active = 4;
constexpr uint32_t screen_passed_visual = 8;
constexpr uint32_t screen_passed_fifth = 16;
void screen_statement(int32_t mode, int32_t color_switch, int32_t active_page, int32_t visual_page,
                      int32_t fifth, uint32_t passed);
// WIDTH: device 0 screen, 2 second output device; bits 1 columns, 2 rows.
constexpr int32_t width_device_screen = 0;
constexpr int32_t width_device_second = 2;
constexpr uint32_t width_passed_columns = 1;
constexpr uint32_t width_passed_rows = 2;
void width_statement(int32_t device, int32_t columns, int32_t rows, uint32_t passed);
extern int32_t second_device_width;
// LOCATE: bits 1 row, 2 column, 4 cursor, 8 start line, 16 stop line.
constexpr uint32_t locate_passed_row = 1;
constexpr uint32_t locate_passed_column = 2;
constexpr uint32_t locate_passed_cursor = 4;
constexpr uint32_t locate_passed_start = 8;
constexpr uint32_t locate_passed_stop = 16;
void locate_statement(int32_t row, int32_t column, int32_t cursor, int32_t start_line,
                      int32_t stop_line, uint32_t passed);
// COLOR: bits 1 foreground, 2 background, 4 border.
constexpr uint32_t color_passed_foreground = 1;
constexpr uint32_t color_passed_background = 2;
constexpr uint32_t color_passed_border = 4;
void color_statement(uint32_t foreground, uint32_t background, uint32_t border, uint32_t passed);

// ---- Image handles ----------------------------------------------------------------------------
// A handle -s names slot s; 0 and up names a page (made on demand). For the operations with an
// optional handle, bit 1 of passed says it was written; without it the write_page is meant.

// The record a handle names, or null after raising 258 (invalid negative handle) or an error of
// ensure_page.
img_rec* resolve_handle(int32_t handle, bool given);

int32_t create_image(int32_t width, int32_t height, int32_t mode, int32_t mode_given);
// bits 1 handle, 2 mode (the operations with only a handle use bit 1 alone). Mode 33 makes a
// hardware image.
constexpr uint32_t image_passed_handle = 1;
constexpr uint32_t image_passed_mode = 2;
constexpr int32_t hardware_image_mode = 33;
int32_t copy_image(int32_t handle, int32_t mode, uint32_t passed);
void free_image(int32_t handle, uint32_t passed);
void free_all_images();
void set_write_page(int32_t handle);
void set_read_page(int32_t handle);
int32_t write_page_handle();
int32_t read_page_handle();
int32_t display_page_handle();
void copy_page(int32_t from, int32_t to);
void set_font(int32_t font, int32_t handle, uint32_t passed);
void set_palette_entry(int32_t index, uint32_t color, int32_t handle, uint32_t passed);
int32_t transparent_color_of(int32_t handle, uint32_t passed);
void set_print_mode(int32_t kind, int32_t handle, uint32_t passed);

// ---- Start-up ---------------------------------------------------------------------------------

// Empties img_table and the page table and reserves slots 0 and 1 (safe to call again: images
// of an earlier run are freed first, for tests).
void images_startup();
// Fills vga_palette, ega_palette and mono_attribute_colors.
void palettes_startup();
// SCREEN 0 with the mode alone, then initial_screen set.
void screen_startup();
// The two 32-bit images (16x16, 32x32) that take slots 10 and 11.
void startup_images_create();
