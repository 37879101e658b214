// DRAW's command loop: the pen, its direction vectors, moves, colour, scale, turns, P and X.
//
// The pen stays in unrounded double-precision pixel coordinates for the whole statement; only the
// ends of each drawn line are rounded (nearest, ties to even). One beyond the pixel range
// saturates before it is converted. The number reader gives finite values only, and a move whose
// target is not finite, or not finite once it is the single-precision graphics cursor (a scale or
// a distance that overflows), is error 5 with the pen where it was: a cursor that is not a
// number would make every later STEP draw nothing.
#include "runtime/graphics/draw.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/graphics/circle.h"
#include "runtime/graphics/draw_reader.h"
#include "runtime/graphics/draw_reference.h"
#include "runtime/graphics/graphics_map.h"
#include "runtime/graphics/line_clip.h"
#include "runtime/graphics/paint.h"
#include "runtime/screen/image.h"

#include <cmath>

namespace {

struct vec2 {
    double x;
    double y;
};

struct draw_pen {
    img_rec* img;
    double x;
    double y;
    double k; // the mode's x aspect
    double inverse_k;
    vec2 up;    // U; D is its negative
    vec2 right; // R; L is its negative
    vec2 ne;    // E; G is its negative
    vec2 se;    // F; H is its negative
    double scale;
    uint32_t color;
    bool blind_move; // B: the next move draws nothing
    bool no_update;  // N: the next move leaves the pen where it is
};

constexpr double degrees_to_radians = 0.0174532925199433;
// C and P values must be whole and below this in magnitude to convert to 64 bits.
constexpr double two_pow_63 = 9223372036854775808.0;

bool fail(int32_t error) {
    raise_error(error);
    return false;
}

uint8_t upper(uint8_t c) {
    return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
}

// Base vectors of the mode, turned counter-clockwise by angle degrees.
void set_vectors(draw_pen& pen, double angle) {
    pen.up = {0.0, -1.0};
    pen.right = {pen.k, 0.0};
    pen.ne = {pen.k, -1.0};
    pen.se = {pen.k, 1.0};
    if (angle == 0) return;
    const double theta = angle * degrees_to_radians;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    for (vec2* v : {&pen.up, &pen.right, &pen.ne, &pen.se})
        *v = vec2{v->x * c + v->y * s, v->y * c - v->x * s};
}

// A pen position in program coordinates, as the graphics cursor holds them.
void position_to_program(const img_rec* img, double pen_x, double pen_y, float& x, float& y) {
    if (img->clipping_or_scaling == 2) {
        x = float((pen_x - img->view_offset_x - img->scaling_offset_x) / img->scaling_x);
        y = float((pen_y - img->view_offset_y - img->scaling_offset_y) / img->scaling_y);
    } else if (img->clipping_or_scaling == 1) {
        x = float(pen_x - img->view_offset_x);
        y = float(pen_y - img->view_offset_y);
    } else {
        x = float(pen_x);
        y = float(pen_y);
    }
}

void pen_to_program(const draw_pen& pen, float& x, float& y) {
    position_to_program(pen.img, pen.x, pen.y, x, y);
}

// A position the graphics cursor can take.
bool position_valid(const img_rec* img, double pen_x, double pen_y) {
    if (!std::isfinite(pen_x) || !std::isfinite(pen_y)) return false;
    float x = 0, y = 0;
    position_to_program(img, pen_x, pen_y, x, y);
    return std::isfinite(x) && std::isfinite(y);
}

// Nearest pixel of a pen coordinate, ties to even and saturated; false for a coordinate that is
// not a number.
bool pen_pixel(double v, int32_t& pixel) {
    if (std::isnan(v)) return false;
    pixel = round_even_saturated(v);
    return true;
}

// The move rule's end: the line (unless B), the pen (unless N), and both prefixes cleared. false
// (error 5 raised, nothing drawn) for a target the cursor cannot hold.
bool move_pen(draw_pen& pen, double target_x, double target_y) {
    if (!position_valid(pen.img, target_x, target_y)) return fail(error_illegal_function_call);
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!pen.blind_move && pen_pixel(pen.x, x1) && pen_pixel(pen.y, y1) &&
        pen_pixel(target_x, x2) && pen_pixel(target_y, y2))
        draw_line(x1, y1, x2, y2, pen.color);
    if (!pen.no_update) {
        pen.x = target_x;
        pen.y = target_y;
    }
    pen.blind_move = false;
    pen.no_update = false;
    return true;
}

// A number that must be there: false (error 5 raised) when it is malformed or missing.
bool read_required(draw_reader& r, double& value) {
    const draw_number_result n = draw_number(r);
    if (n.error || n.none) return fail(error_illegal_function_call);
    value = n.value;
    return true;
}

// A C or P value: a whole number of magnitude below 2^63, kept as its low 32 bits.
bool read_color(draw_reader& r, uint32_t& color) {
    double n = 0.0;
    if (!read_required(r, n)) return false;
    if (!(std::fabs(n) < two_pow_63)) return fail(error_illegal_function_call);
    const int64_t whole = int64_t(n);
    if (double(whole) != n) return fail(error_illegal_function_call);
    color = uint32_t(uint64_t(whole));
    return true;
}

// U, D, L, R, E, F, G, H: n units (1 when none is written) along a vector, sign -1 for the
// opposite letter.
bool move_along(draw_pen& pen, draw_reader& r, vec2 v, double sign) {
    const draw_number_result n = draw_number(r);
    if (n.error) return fail(error_illegal_function_call);
    const double units = n.none ? 1.0 : n.value;
    const double dx = sign * v.x * units * pen.inverse_k;
    const double dy = sign * v.y * units;
    return move_pen(pen, pen.x + dx * pen.scale, pen.y + dy * pen.scale);
}

// M x,y: to a pixel, or by an offset along the turned axes when x starts with a sign.
bool move_to(draw_pen& pen, draw_reader& r) {
    reader_skip_blanks(r);
    if (reader_at_end(r)) return fail(error_illegal_function_call);
    const bool relative = reader_peek(r) == '+' || reader_peek(r) == '-';
    double x = 0.0, y = 0.0;
    if (!read_required(r, x)) return false;
    if (reader_at_end(r) || reader_peek(r) != ',') return fail(error_illegal_function_call);
    r.current.position++;
    if (!read_required(r, y)) return false;
    if (!relative) return move_pen(pen, x, y);
    const double dx = x * pen.inverse_k * pen.right.x - y * pen.inverse_k * pen.up.x;
    const double dy = x * pen.right.y - y * pen.up.y;
    return move_pen(pen, pen.x + dx * pen.scale, pen.y + dy * pen.scale);
}

bool set_color(draw_pen& pen, draw_reader& r) {
    uint32_t color = 0;
    if (!read_color(r, color)) return false;
    pen.color = color;
    pen.img->draw_color = color;
    return true;
}

bool set_scale(draw_pen& pen, draw_reader& r) {
    double n = 0.0;
    if (!read_required(r, n)) return false;
    if (n < 0) return fail(error_illegal_function_call);
    pen.scale = n / 4;
    pen.img->draw_scale = pen.scale;
    return true;
}

void set_angle(draw_pen& pen, double angle) {
    pen.img->draw_angle = angle;
    set_vectors(pen, angle);
}

// A n: a quarter turn, 0 to 3.
bool quarter_turn(draw_pen& pen, draw_reader& r) {
    double n = 0.0;
    if (!read_required(r, n)) return false;
    if (n != 0 && n != 1 && n != 2 && n != 3) return fail(error_illegal_function_call);
    set_angle(pen, n * 90);
    return true;
}

// TA n: any angle in degrees.
bool free_turn(draw_pen& pen, draw_reader& r) {
    reader_skip_blanks(r);
    if (reader_at_end(r) || upper(reader_peek(r)) != 'A') return fail(error_illegal_function_call);
    r.current.position++;
    double angle = 0.0;
    if (!read_required(r, angle)) return false;
    set_angle(pen, angle);
    return true;
}

// P f,b: PAINT from the pen with fill f to border b.
bool paint_at_pen(draw_pen& pen, draw_reader& r) {
    uint32_t fill = 0, border = 0;
    if (!read_color(r, fill)) return false;
    if (reader_at_end(r) || reader_peek(r) != ',') return fail(error_illegal_function_call);
    r.current.position++;
    if (!read_color(r, border)) return false;
    float x = 0, y = 0;
    pen_to_program(pen, x, y);
    paint_statement(x, y, fill, border, 0, paint_fill_given | paint_border_given);
    pen.color = fill;
    return pending_error.load() == 0;
}

// X: go on with the string variable whose descriptor the reference names.
bool run_substring(draw_reader& r) {
    if (reader_left(r) < 3 || reader_peek(r) != ref_string)
        return fail(error_illegal_function_call);
    const uint8_t* at = r.current.bytes + r.current.position;
    const uint32_t offset = uint32_t(at[1]) | (uint32_t(at[2]) << 8);
    r.current.position += 3;
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!low_area_string(offset, bytes, length)) return fail(error_illegal_function_call);
    if (!reader_enter(r, bytes, length)) return fail(6); // Overflow
    // Strings that name each other can make any amount of work: an ending process stops it.
    return stop_program.load(std::memory_order_relaxed) == 0;
}

bool run_command(draw_pen& pen, draw_reader& r, uint8_t command) {
    switch (command) {
    case ' ':
    case '\t':
    case ';':
        return true;
    case 'B':
        pen.blind_move = true;
        return true;
    case 'N':
        pen.no_update = true;
        return true;
    case 'U':
        return move_along(pen, r, pen.up, 1);
    case 'D':
        return move_along(pen, r, pen.up, -1);
    case 'L':
        return move_along(pen, r, pen.right, -1);
    case 'R':
        return move_along(pen, r, pen.right, 1);
    case 'E':
        return move_along(pen, r, pen.ne, 1);
    case 'F':
        return move_along(pen, r, pen.se, 1);
    case 'G':
        return move_along(pen, r, pen.ne, -1);
    case 'H':
        return move_along(pen, r, pen.se, -1);
    case 'M':
        return move_to(pen, r);
    case 'C':
        return set_color(pen, r);
    case 'S':
        return set_scale(pen, r);
    case 'A':
        return quarter_turn(pen, r);
    case 'T':
        return free_turn(pen, r);
    case 'P':
        return paint_at_pen(pen, r);
    case 'X':
        return run_substring(r);
    default:
        return fail(error_illegal_function_call);
    }
}

// Runs the commands to the end of the outermost string; false when one failed.
bool run_commands(draw_pen& pen, draw_reader& r) {
    for (;;) {
        if (reader_at_end(r)) {
            if (!reader_resume(r)) return true;
            continue;
        }
        const uint8_t command = upper(reader_peek(r));
        r.current.position++;
        if (!run_command(pen, r, command)) return false;
    }
}

} // namespace

void draw_statement(const rt_str* commands) {
    if (pending_error.load() != 0) return;
    img_rec* img = graphics_write_page();
    if (!img) return;
    draw_pen pen{};
    pen.img = img;
    // The mode's pixel aspect: the same factor that makes CIRCLE's circles round.
    pen.k = default_circle_aspect(img->compatible_mode);
    pen.inverse_k = 1 / pen.k;
    pen.scale = img->draw_scale;
    set_vectors(pen, img->draw_angle);
    pen.x = map_x_exact(img, img->gfx_x);
    pen.y = map_y_exact(img, img->gfx_y);
    pen.color = img->draw_color;

    // P moves the cursor as PAINT does; a failed statement puts it back.
    const float cursor_x = img->gfx_x;
    const float cursor_y = img->gfx_y;
    draw_reader r{};
    if (commands && commands->data)
        reader_start(r, commands->data, commands->len);
    else
        reader_start(r, nullptr, 0);
    if (!run_commands(pen, r)) {
        img->gfx_x = cursor_x;
        img->gfx_y = cursor_y;
        return;
    }
    pen_to_program(pen, img->gfx_x, img->gfx_y);
}
