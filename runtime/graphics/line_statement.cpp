// LINE with its box forms and styles.
//
// The graphics cursor follows the statement's points even when nothing is drawn. Each side of a
// box is a styled line of its own, so the style starts afresh at every corner and each corner is
// stored twice (a translucent colour blends twice there).
#include "runtime/graphics/line_statement.h"

#include "runtime/core/errors.h"
#include "runtime/graphics/graphics_map.h"
#include "runtime/graphics/line_clip.h"

#include <bit>

void draw_line_styled(float x1, float y1, float x2, float y2, uint32_t color, uint32_t style) {
    const img_rec* img = write_image();
    const pixel_point a = map_point(img, x1, y1);
    const pixel_point b = map_point(img, x2, y2);
    if (!a.ok || !b.ok) return;
    const clipped_line line =
        clip_line(a.x, a.y, b.x, b.y, img->view_x1, img->view_y1, img->view_x2, img->view_y2);
    if (!line.visible) return;
    const uint32_t pattern = (style & 0xFFFFu) * 0x10001u;
    walk_line(line, std::rotl(pattern, line_style_phase & 15), color);
}

void line_statement(float x1, float y1, float x2, float y2, uint32_t color, int32_t box,
                    int32_t style, uint32_t passed) {
    if (pending_error.load() != 0) return;
    img_rec* img = graphics_write_page();
    if (!img) return;
    if (passed & line_first_given) {
        if (passed & line_step_first) {
            x1 += img->gfx_x;
            y1 += img->gfx_y;
        }
        img->gfx_x = x1;
        img->gfx_y = y1;
    } else {
        x1 = img->gfx_x;
        y1 = img->gfx_y;
    }
    if (passed & line_step_second) {
        x2 += img->gfx_x;
        y2 += img->gfx_y;
    }
    img->gfx_x = x2;
    img->gfx_y = y2;
    const uint32_t line_style = (passed & line_style_given) ? uint32_t(style) & 0xFFFFu : 0xFFFFu;
    if (!(passed & line_color_given)) color = img->color;
    img->draw_color = color;
    if (box == 2) {
        // Corners that are not numbers fill nothing (the fill itself would take them as 0).
        if (map_point(img, x1, y1).ok && map_point(img, x2, y2).ok)
            fill_rect_view(x1, y1, x2, y2, color);
    } else if (box == 1) {
        draw_line_styled(x1, y1, x2, y1, color, line_style);
        draw_line_styled(x2, y1, x2, y2, color, line_style);
        draw_line_styled(x2, y2, x1, y2, color, line_style);
        draw_line_styled(x1, y2, x1, y1, color, line_style);
    } else {
        draw_line_styled(x1, y1, x2, y2, color, line_style);
    }
}
