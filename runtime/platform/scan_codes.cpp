// The evdev to set-1 table. Keys 1 to 88 of the evdev numbering were laid out after the set-1
// codes and match them one for one, except Num Lock (69), which the old keyboard messages
// reported as an extended key; the keys above 88 are listed by hand.
#include "runtime/platform/scan_codes.h"

namespace {

constexpr uint32_t evdev_num_lock = 69;
constexpr int32_t extended = 0x100;

struct evdev_scan {
    uint32_t evdev;
    int32_t scan;
};
constexpr evdev_scan upper_keys[] = {
    {96, extended | 0x1C},  // keypad Enter
    {97, extended | 0x1D},  // right Ctrl
    {98, extended | 0x35},  // keypad slash
    {99, extended | 0x37},  // Print Screen / SysRq
    {100, extended | 0x38}, // right Alt
    {102, extended | 0x47}, // Home
    {103, extended | 0x48}, // Up
    {104, extended | 0x49}, // Page Up
    {105, extended | 0x4B}, // Left
    {106, extended | 0x4D}, // Right
    {107, extended | 0x4F}, // End
    {108, extended | 0x50}, // Down
    {109, extended | 0x51}, // Page Down
    {110, extended | 0x52}, // Insert
    {111, extended | 0x53}, // Delete
    {117, 0x59},            // keypad equals
    {119, 0x45},            // Pause
    {121, 0x7E},            // keypad comma
    {125, extended | 0x5B}, // left Windows key
    {126, extended | 0x5C}, // right Windows key
    {127, extended | 0x5D}, // menu key
};

} // namespace

int32_t scan_code_of_evdev(uint32_t evdev_key) {
    if (evdev_key == evdev_num_lock) return extended | 0x45;
    if (evdev_key >= 1 && evdev_key <= 88) return int32_t(evdev_key);
    for (const evdev_scan& k : upper_keys)
        if (k.evdev == evdev_key) return k.scan;
    return -1;
}
