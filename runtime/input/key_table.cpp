// The keyboard translation table, following the IBM PC keyboard BIOS (scan code set 1, US
// layout). It is computed by a constexpr builder so that it exists before any thread runs and
// needs no start-up step; the rows are listed in the same groups as the BIOS documents them.
#include "runtime/input/key_table.h"

namespace {

using table = key_table_type;

constexpr void set_row(table& t, int row, int32_t scan, int32_t normal, int32_t shift, int32_t ctrl,
                       int32_t alt) {
    t[row][key_col_scan] = scan;
    t[row][key_col_normal] = normal;
    t[row][key_col_shift] = shift;
    t[row][key_col_ctrl] = ctrl;
    t[row][key_col_alt] = alt;
}

// A punctuation or digit key: both of its characters translate to themselves.
constexpr void set_pair(table& t, char a, char b, int32_t scan, int32_t ctrl, int32_t alt) {
    set_row(t, uint8_t(a), scan, uint8_t(a), uint8_t(a), ctrl, alt);
    set_row(t, uint8_t(b), scan, uint8_t(b), uint8_t(b), ctrl, alt);
}

constexpr table build_key_table() {
    table t{};
    for (int row = 0; row < 256; ++row)
        t[row][key_col_identity] = row;
    for (int row = 'A'; row <= 'Z'; ++row)
        t[row][key_col_identity] = row + 32;
    for (int s = 0; s < 256; ++s)
        t[key_row_extended + s][key_col_identity] = s;
    for (int n = 0; n < 16; ++n)
        t[key_row_keypad + n][key_col_identity] = 100256 + n;

    constexpr uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                         0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                         0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) {
        const int32_t scan = letter_scan[i];
        // The character arriving already carries the Shift state.
        set_row(t, 'a' + i, scan, 'a' + i, 'a' + i, i + 1, scan << 8);
        set_row(t, 'A' + i, scan, 'A' + i, 'A' + i, i + 1, scan << 8);
    }

    set_row(t, 8, 0x0E, 0x08, 0x08, 0x7F, 0x0E00);
    set_row(t, 9, 0x0F, 0x09, 0x0F00, 0x9400, 0);
    set_row(t, 13, 0x1C, 0x0D, 0x0D, 0x0A, 0);
    set_row(t, 27, 0x01, 0x1B, 0x1B, 0x1B, 0);
    set_row(t, 32, 0x39, 0x20, 0x20, 0x20, 0);

    set_pair(t, '!', '1', 0x02, 0, 0x7800);
    set_pair(t, '@', '2', 0x03, 0x0300, 0x7900);
    set_pair(t, '#', '3', 0x04, 0, 0x7A00);
    set_pair(t, '$', '4', 0x05, 0, 0x7B00);
    set_pair(t, '%', '5', 0x06, 0, 0x7C00);
    set_pair(t, '^', '6', 0x07, 0x1E, 0x7D00);
    set_pair(t, '&', '7', 0x08, 0, 0x7E00);
    set_pair(t, '*', '8', 0x09, 0, 0x7F00);
    set_pair(t, '(', '9', 0x0A, 0, 0x8000);
    set_pair(t, ')', '0', 0x0B, 0, 0x8100);
    set_pair(t, '-', '_', 0x0C, 0x1F, 0x8200);
    set_pair(t, '=', '+', 0x0D, 0, 0x8300);
    set_pair(t, '[', '{', 0x1A, 0x1B, 0x1A00);
    set_pair(t, ']', '}', 0x1B, 0x1D, 0x1B00);
    set_pair(t, '\\', '|', 0x2B, 0x1C, 0x2B00);
    set_pair(t, ';', ':', 0x27, 0, 0x2700);
    set_pair(t, '\'', '"', 0x28, 0, 0x2800);
    set_pair(t, '`', '~', 0x29, 0, 0x2900);
    set_pair(t, ',', '<', 0x33, 0, 0x3300);
    set_pair(t, '.', '>', 0x34, 0, 0x3400);
    set_pair(t, '/', '?', 0x35, 0, 0x3500);

    for (int i = 0; i < 10; ++i) {
        const int32_t scan = 0x3B + i;
        set_row(t, key_row_extended + scan, scan, scan << 8, (0x54 + i) << 8, (0x5E + i) << 8,
                (0x68 + i) << 8);
    }
    // F11 and F12 have hardware scan codes 0x57 and 0x58 but BIOS codes 0x85 and 0x86.
    set_row(t, key_row_extended + 0x85, 0x57, 0x8500, 0x8500, 0x8900, 0x8B00);
    set_row(t, key_row_extended + 0x86, 0x58, 0x8600, 0x8600, 0x8A00, 0x8C00);
    struct editing_key {
        int32_t scan, ctrl, alt;
    };
    constexpr editing_key editing[] = {{0x47, 0x7700, 0x9700}, {0x48, 0x8D00, 0x9800},
                                       {0x49, 0x8400, 0x9900}, {0x4B, 0x7300, 0x9B00},
                                       {0x4D, 0x7400, 0x9D00}, {0x4F, 0x7500, 0x9F00},
                                       {0x50, 0x9100, 0xA000}, {0x51, 0x7600, 0xA100},
                                       {0x52, 0x9200, 0xA200}, {0x53, 0x9300, 0xA300}};
    for (const editing_key& k : editing)
        set_row(t, key_row_extended + k.scan, k.scan, k.scan << 8, k.scan << 8, k.ctrl, k.alt);

    struct keypad_key {
        int32_t scan, normal, shift, ctrl, alt, num_lock, num_lock_shift;
    };
    constexpr keypad_key keypad[16] = {
        {0x52, 0x5200, 0x30, 0x9200, 0, 0x30, 0x5200}, // 0 / Insert
        {0x4F, 0x4F00, 0x31, 0x7500, 0, 0x31, 0x4F00}, // 1 / End
        {0x50, 0x5000, 0x32, 0x9100, 0, 0x32, 0x5000}, // 2 / Down
        {0x51, 0x5100, 0x33, 0x7600, 0, 0x33, 0x5100}, // 3 / Page Down
        {0x4B, 0x4B00, 0x34, 0x7300, 0, 0x34, 0x4B00}, // 4 / Left
        {0x4C, 0x4C00, 0x35, 0x8F00, 0, 0x35, 0x4C00}, // 5 / centre
        {0x4D, 0x4D00, 0x36, 0x7400, 0, 0x36, 0x4D00}, // 6 / Right
        {0x47, 0x4700, 0x37, 0x7700, 0, 0x37, 0x4700}, // 7 / Home
        {0x48, 0x4800, 0x38, 0x8D00, 0, 0x38, 0x4800}, // 8 / Up
        {0x49, 0x4900, 0x39, 0x8400, 0, 0x39, 0x4900}, // 9 / Page Up
        {0x53, 0x5300, 0x2E, 0x9300, 0, 0x2E, 0x5300}, // . / Delete
        {0x35, 0x2F, 0x2F, 0x9500, 0xA400, 0x2F, 0x2F},
        {0x37, 0x2A, 0x2A, 0x9600, 0x3700, 0x2A, 0x2A},
        {0x4A, 0x2D, 0x2D, 0x8E00, 0x4A00, 0x2D, 0x2D},
        {0x4E, 0x2B, 0x2B, 0x9000, 0x4E00, 0x2B, 0x2B},
        {0x1C, 0x0D, 0x0D, 0x0A, 0xA600, 0x0D, 0x0D}, // Enter
    };
    for (int n = 0; n < 16; ++n) {
        const keypad_key& k = keypad[n];
        const int row = key_row_keypad + n;
        set_row(t, row, k.scan, k.normal, k.shift, k.ctrl, k.alt);
        t[row][key_col_num_lock] = k.num_lock;
        t[row][key_col_num_lock_shift] = k.num_lock_shift;
    }
    return t;
}

} // namespace

// Read-only and complete before main: the threads read it without any hand-over.
constexpr key_table_type key_table = build_key_table();

static_assert(key_table['y'][key_col_scan] == 0x15);
static_assert(key_table[key_row_extended + 0x44][key_col_alt] == 0x7100);
static_assert(key_table[key_row_keypad + 15][key_col_alt] == 0xA600);
