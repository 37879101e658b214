// Fuzz target for DRAW strings. The input is a picker byte, a length byte, that many bytes (at
// most 128) placed in the low string area for "=" and X references to reach, and then the DRAW
// string. The picker chooses the page (SCREEN 12, SCREEN 13 or a 32-bit image, blending or not),
// a viewport with offsets, and a WINDOW-like scaling. What must hold: no crash, no access
// outside an image or the low area, and only the errors DRAW can raise (5, 6).
#include "fuzz_runtime.h"
#include "runtime/core/rt_string.h"
#include "runtime/graphics/draw.h"
#include "runtime/screen/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The block is the first string made after start-up, at low-area offset 257 (the seeds point
// there). Referenced bytes are kept short: strings that run each other several times over multiply
// the work with every level, and a longer block would let one input run for minutes.
constexpr uint32_t low_block_size = 128;

uint8_t* low_block() {
    static rt_str* block = str_new_low(low_block_size, false);
    return block->data;
}

// Three images made once (a new SCREEN for every input would cost more than the DRAW itself):
// SCREEN 12 and 13 shapes, and a 32-bit image used blending and not. Each input starts from
// cleared pixels, so a found input replays the same way.
void choose_page(uint8_t pick) {
    static int32_t images[3] = {};
    if (images[0] == 0) {
        images[0] = create_image(640, 480, 12, 1);
        images[1] = create_image(320, 200, 13, 1);
        images[2] = create_image(97, 61, 32, 1);
    }
    const int which = std::min(pick & 3, 2);
    set_write_page(images[which]);
    write_image()->dont_blend = (pick & 3) == 3;
    std::memset(write_image()->data, 0, image_bytes(write_image()));
    img_rec* img = write_image();
    img->gfx_x = float(img->width / 2);
    img->gfx_y = float(img->height / 2);
    img->draw_color = 15;
    img->draw_angle = 0;
    img->draw_scale = 1;
    img->clipping_or_scaling = 0;
    img->view_x1 = 0;
    img->view_y1 = 0;
    img->view_x2 = img->width - 1;
    img->view_y2 = img->height - 1;
    img->view_offset_x = 0;
    img->view_offset_y = 0;
    if (pick & 4) {
        img->clipping_or_scaling = 1;
        img->view_x1 = 7;
        img->view_y1 = 5;
        img->view_x2 = img->width / 2;
        img->view_y2 = img->height - 9;
        img->view_offset_x = (pick & 8) ? 7 : 0;
        img->view_offset_y = (pick & 8) ? 5 : 0;
    }
    if (pick & 16) {
        img->clipping_or_scaling = 2;
        img->scaling_x = (pick & 32) ? 0.37f : 3.0f;
        img->scaling_y = (pick & 64) ? -1.5f : 0.25f;
        img->scaling_offset_x = 11.5f;
        img->scaling_offset_y = (pick & 64) ? float(img->view_y2) : -3.0f;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_ready();
    if (size < 2 || size > 1 << 16) return 0;
    const uint8_t pick = data[0];
    const uint32_t block_bytes = std::min<uint32_t>(data[1], low_block_size);
    if (size < 2 + block_bytes) return 0;
    uint8_t* block = low_block();
    std::memset(block, 0, low_block_size);
    std::memcpy(block, data + 2, block_bytes);
    // The string in a buffer of its own size, so ASan sees a read past its end.
    std::vector<uint8_t> text(data + 2 + block_bytes, data + size);
    choose_page(pick);
    fuzz_take_error();
    const int32_t mark = temp_mark_now();
    rt_str* commands =
        str_from_text(reinterpret_cast<const char*>(text.data()), int32_t(text.size()));
    draw_statement(commands);
    const int32_t error = fuzz_take_error();
    if (error != 0 && error != 5 && error != 6) std::abort();
    temp_release(mark, 0);
    return 0;
}
