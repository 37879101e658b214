// What each screen mode sets when an image is made for it.
//
// Modes 0, 1, 2 and 7-13 are screen modes; 32 (true colour) and 256 (8-bit with the whole VGA
// palette) exist only for images. Every other number names no mode. The screen size applies
// when SCREEN makes the mode; images of any size can be made in any mode of the table.
#include "runtime/screen/image.h"

namespace {

constexpr screen_mode_info modes[] = {
    {0, 0, 0, 2, 16, 16, 7, 0},
    {1, 320, 200, 1, 2, 8, 3, 0},
    {2, 640, 200, 1, 1, 8, 1, 0},
    {7, 320, 200, 1, 4, 8, 15, 0},
    {8, 640, 200, 1, 4, 8, 15, 0},
    {9, 640, 350, 1, 4, 14, 15, 0},
    {10, 640, 350, 1, 2, 14, 3, 0},
    {11, 640, 480, 1, 1, 16, 1, 0},
    {12, 640, 480, 1, 4, 16, 15, 0},
    {13, 320, 200, 1, 8, 8, 15, 0},
    {32, 0, 0, 4, 32, 16, 0xFFFFFFFFu, 0xFF000000u},
    {256, 0, 0, 1, 8, 16, 15, 0},
};

} // namespace

const screen_mode_info* mode_info(int32_t mode) {
    for (const screen_mode_info& m : modes)
        if (m.mode == mode) return &m;
    return nullptr;
}

bool is_screen_mode(int32_t mode) {
    return mode == 0 || mode == 1 || mode == 2 || (mode >= 7 && mode <= 13);
}
