// PAINT's region walk, by spans.
//
// A popped seed grows into the longest run of its row that is neither visited nor the compare
// value; the run is marked visited and painted as one row (the pixel rule of fill.h), and the
// runs of the rows above and below that touch it are pushed as new seeds. Only unvisited pixels
// are ever tested, and those still hold their original value, so the region is exactly the
// 4-connected set of non-border pixels around the seed and each is painted once, in whatever
// order the seeds come. The seed stack and the visited map (one byte per viewport pixel) grow
// with what a fill needs and are kept for the next; the rows a fill marked are cleared before it
// returns, so the map is all zero between fills.
#include "runtime/graphics/paint.h"

#include "runtime/core/errors.h"
#include "runtime/screen/fill.h"
#include "runtime/screen/image.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

struct paint_seed {
    uint16_t x;
    uint16_t y;
};

paint_seed* seeds = nullptr;
size_t seed_count = 0;
size_t seed_capacity = 0;

uint8_t* paint_visited = nullptr;
size_t visited_capacity = 0;

// The viewport of the walk, clipped to the image, and the rows of the visited map it marked.
struct paint_area {
    img_rec* img;
    int32_t x1, y1, x2, y2;
    size_t columns;
    int32_t marked_top;
    int32_t marked_bottom;
    uint32_t compare;
};

bool ensure_visited(size_t bytes) {
    if (bytes <= visited_capacity) return true;
    uint8_t* grown = static_cast<uint8_t*>(std::calloc(bytes, 1));
    if (!grown) return false;
    std::free(paint_visited);
    paint_visited = grown;
    visited_capacity = bytes;
    return true;
}

bool push_seed(int32_t x, int32_t y) {
    if (seed_count == seed_capacity) {
        const size_t grown_capacity = seed_capacity ? seed_capacity * 2 : 4096;
        void* grown = std::realloc(seeds, grown_capacity * sizeof(paint_seed));
        if (!grown) return false;
        seeds = static_cast<paint_seed*>(grown);
        seed_capacity = grown_capacity;
    }
    seeds[seed_count++] = paint_seed{uint16_t(x), uint16_t(y)};
    return true;
}

// Row y of the visited map; entry x - x1 stands for pixel x.
uint8_t* visited_row(const paint_area& a, int32_t y) {
    return paint_visited + size_t(y - a.y1) * a.columns;
}

uint32_t pixel_at(const img_rec* img, int32_t x, int32_t y) {
    const size_t at = size_t(y) * img->width + size_t(x);
    return img->bytes_per_pixel == 1 ? pixel_load8(img->data, at) : pixel_load32(img->data, at);
}

// Whether (x, y), inside the area, belongs to the region and is not yet painted.
bool open_pixel(const paint_area& a, const uint8_t* visited, int32_t x, int32_t y) {
    return !visited[x - a.x1] && pixel_at(a.img, x, y) != a.compare;
}

// Pushes the first pixel of every open run of row y between x1 and x2.
bool push_runs(const paint_area& a, int32_t x1, int32_t x2, int32_t y) {
    const uint8_t* visited = visited_row(a, y);
    bool in_run = false;
    for (int32_t x = x1; x <= x2; x++) {
        const bool open = open_pixel(a, visited, x, y);
        if (open && !in_run && !push_seed(x, y)) return false;
        in_run = open;
    }
    return true;
}

// Grows a seed into its run, paints it and queues the runs it touches; false when memory ran out.
bool fill_from(paint_area& a, uint32_t fill, paint_seed s) {
    const int32_t y = s.y;
    uint8_t* visited = visited_row(a, y);
    if (visited[s.x - a.x1]) return true;
    int32_t left = s.x;
    int32_t right = s.x;
    while (left > a.x1 && open_pixel(a, visited, left - 1, y))
        left--;
    while (right < a.x2 && open_pixel(a, visited, right + 1, y))
        right++;
    std::memset(visited + (left - a.x1), 1, size_t(right - left + 1));
    a.marked_top = std::min(a.marked_top, y);
    a.marked_bottom = std::max(a.marked_bottom, y);
    image_fill_rect(a.img, left, y, right, y, fill);
    if (y > a.y1 && !push_runs(a, left, right, y - 1)) return false;
    if (y < a.y2 && !push_runs(a, left, right, y + 1)) return false;
    return true;
}

void clear_marked(const paint_area& a) {
    if (a.marked_top > a.marked_bottom) return;
    std::memset(paint_visited + size_t(a.marked_top - a.y1) * a.columns, 0,
                size_t(a.marked_bottom - a.marked_top + 1) * a.columns);
}

// Temporary: the seed pixel of a program coordinate, as LINE maps a point.
int32_t nearest(float v, int32_t offset) {
    return int32_t(std::clamp<int64_t>(int64_t(round_to_pixel(v)) + offset, INT32_MIN, INT32_MAX));
}
void map_seed(const img_rec* img, float x, float y, int32_t& px, int32_t& py) {
    if (img->clipping_or_scaling == 2) {
        px = nearest(x * img->scaling_x + img->scaling_offset_x, img->view_offset_x);
        py = nearest(y * img->scaling_y + img->scaling_offset_y, img->view_offset_y);
    } else if (img->clipping_or_scaling == 1) {
        px = nearest(x, img->view_offset_x);
        py = nearest(y, img->view_offset_y);
    } else {
        px = nearest(x, 0);
        py = nearest(y, 0);
    }
}

} // namespace

void paint_region(img_rec* img, int32_t seed_x, int32_t seed_y, uint32_t fill, uint32_t compare) {
    if (!img || !img->data || (img->bytes_per_pixel != 1 && img->bytes_per_pixel != 4)) return;
    paint_area a{};
    a.img = img;
    a.x1 = std::max(img->view_x1, 0);
    a.y1 = std::max(img->view_y1, 0);
    a.x2 = std::min(img->view_x2, int32_t(img->width) - 1);
    a.y2 = std::min(img->view_y2, int32_t(img->height) - 1);
    if (seed_x < a.x1 || seed_x > a.x2 || seed_y < a.y1 || seed_y > a.y2) return;
    a.columns = size_t(a.x2 - a.x1 + 1);
    a.marked_top = a.y2 + 1;
    a.marked_bottom = a.y1 - 1;
    a.compare = compare;
    if (pixel_at(img, seed_x, seed_y) == compare) return;
    if (!ensure_visited(a.columns * size_t(a.y2 - a.y1 + 1))) {
        raise_error(error_out_of_memory);
        return;
    }
    seed_count = 0;
    bool ok = push_seed(seed_x, seed_y);
    while (ok && seed_count > 0)
        ok = fill_from(a, fill, seeds[--seed_count]);
    seed_count = 0;
    clear_marked(a);
    if (!ok) raise_error(error_out_of_memory);
}

void paint_statement(float x, float y, uint32_t fill, uint32_t border, uint32_t background,
                     uint32_t passed) {
    (void)background;
    if (pending_error.load() != 0) return;
    img_rec* img = write_image();
    if (!img || img->text || (passed & paint_background_given)) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (!(passed & paint_fill_given)) fill = img->color;
    if (!(passed & paint_border_given)) border = fill;
    const bool palette = img->bytes_per_pixel == 1;
    img->draw_color = palette ? (fill & img->color_mask) : fill;
    if (passed & paint_step) {
        img->gfx_x += x;
        img->gfx_y += y;
    } else {
        img->gfx_x = x;
        img->gfx_y = y;
    }
    int32_t seed_x = 0, seed_y = 0;
    map_seed(img, img->gfx_x, img->gfx_y, seed_x, seed_y);
    paint_region(img, seed_x, seed_y, fill, palette ? (border & img->color_mask) : border);
}
