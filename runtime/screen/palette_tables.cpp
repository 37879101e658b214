// The default palettes: the VGA BIOS default DAC table, the 64 EGA colours and the two blink
// phases of the monochrome attribute colours of mode 10.
//
// The VGA table is kept as its 6-bit DAC levels, as the hardware holds it; loading scales each
// level v to 8 bits as v * 255 / 63 rounded to nearest and forces alpha to 0xFF. Entries 32-247
// are nine runs of 24 hues walked around the colour wheel (blue, magenta, red, yellow, green,
// cyan, back to blue), each run between a low and a high level with three steps between; the
// runs are the three saturations of each of three intensities. The tables are written once at
// start-up, before any other thread runs, and only read afterwards.
#include "runtime/screen/image.h"

uint32_t vga_palette[256] = {};
uint32_t ega_palette[64] = {};
uint32_t mono_attribute_colors[2][9] = {};

namespace {

struct dac_color {
    uint8_t r, g, b;
};

// The 16 text colours and the 16 greys, as 6-bit levels.
constexpr dac_color text_colors[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
constexpr uint8_t grey_levels[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The five levels of each hue run, low to high: intensities 63, 28, 16, each at high, medium
// and low saturation.
constexpr uint8_t hue_run_levels[9][5] = {
    {0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};

// Hue k (0-23) of a run: four steps each of red up, blue down, green up, red down, blue up,
// green down, starting from blue.
dac_color hue(const uint8_t* v, int k) {
    const int step = k % 4;
    switch (k / 4) {
    case 0:
        return {v[step], v[0], v[4]};
    case 1:
        return {v[4], v[0], v[4 - step]};
    case 2:
        return {v[4], v[step], v[0]};
    case 3:
        return {v[4 - step], v[4], v[0]};
    case 4:
        return {v[0], v[4], v[step]};
    default:
        return {v[0], v[4 - step], v[4]};
    }
}

uint32_t scale_level(uint8_t v) {
    return (uint32_t(v) * 255 + 31) / 63;
}

uint32_t dac_to_argb(dac_color c) {
    return 0xFF000000u | scale_level(c.r) << 16 | scale_level(c.g) << 8 | scale_level(c.b);
}

} // namespace

void palettes_startup() {
    for (int i = 0; i < 16; i++) {
        vga_palette[i] = dac_to_argb(text_colors[i]);
        vga_palette[16 + i] = dac_to_argb({grey_levels[i], grey_levels[i], grey_levels[i]});
    }
    for (int run = 0; run < 9; run++)
        for (int k = 0; k < 24; k++)
            vga_palette[32 + run * 24 + k] = dac_to_argb(hue(hue_run_levels[run], k));
    for (int i = 248; i < 256; i++)
        vga_palette[i] = 0xFF000000u;

    for (uint32_t i = 0; i < 64; i++) {
        uint32_t b = (i & 1 ? 0xAA : 0) + (i & 8 ? 0x55 : 0);
        uint32_t g = (i & 2 ? 0xAA : 0) + (i & 16 ? 0x55 : 0);
        uint32_t r = (i & 4 ? 0xAA : 0) + (i & 32 ? 0x55 : 0);
        ega_palette[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }

    // Attribute value a shows level a / 3 in phase 0 and a % 3 in phase 1.
    constexpr uint32_t levels[3] = {0x000000, 0x808080, 0xFFFFFF};
    for (int a = 0; a < 9; a++) {
        mono_attribute_colors[0][a] = levels[a / 3];
        mono_attribute_colors[1][a] = levels[a % 3];
    }
}
