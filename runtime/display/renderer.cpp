// render_frame: choose the frame, let the window policy adjust the window, place the frame and
// draw the layers back to front.
#include "runtime/display/renderer.h"
#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/display/hardware_image.h"
#include "runtime/display/hgc_queue.h"
#include "runtime/display/placement.h"
#include "runtime/display/window_state.h"
#include "runtime/platform/x11_top_window.h"
#include "runtime/platform/x11_window.h"

#include <GL/gl.h>
#include <GL/freeglut.h>

#include <cmath>
#include <cstring>

// render_frame sets this for its whole run and returns at once when it is already set, so a nested
// call does nothing.
int32_t render_busy = 0;
// last_built_serial as of the last full render or row put; render_frame compares it with the
// current one to skip periods that built nothing.
uint64_t last_shown_serial = 0;
// Handle of the hardware image holding the software screen, 0 until the first upload; it is
// refreshed in place for later frames and recreated only when refreshing fails.
int32_t software_screen_hardware_frame = 0;
// A 1x1 transparent black image, made on the first letterbox draw and stretched over each bar.
int32_t letterbox_image = 0;
// Size of the chosen frame, set by each render that goes on to draw.
int32_t shown_width = 0;
int32_t shown_height = 0;
int64_t software_frame_uploads = 0;
std::atomic<int64_t> renders_drawn{0};
std::atomic<int64_t> row_updates{0};
std::atomic<int64_t> frames_unchanged{0};

// Draw positions 1 to 5 used by draw_layers, 0 meaning hidden; set_display_order rewrites them and
// renderer_startup sets these defaults.
std::atomic<int32_t> hardware_layer_position{2};
std::atomic<int32_t> gl_layer_position{3};
std::atomic<int32_t> hardware1_layer_position{4};

namespace {

// The texture holds an older frame than the window shows (rows were put in without GL).
bool texture_behind = false;
// The last full render ran hardware commands: its picture holds more than the software screen.
bool last_render_ran_commands = false;
// Rows have been put into the window since the last GL swap (or none was made yet).
bool rows_put_since_swap = false;
// Counts run_command calls, so render_frame can tell whether a render ran any hardware command.
int64_t commands_run = 0;

// The rows of two frames of the same size that differ.
void changed_rows_between(const display_frame& was, const display_frame& now, int32_t& first,
                          int32_t& rows) {
    // rows -1 means the frames can't be compared (missing pixels or different sizes), 0 means none
    // differ; otherwise the span from the first to the last differing row. Rows 10 and 12
    // differing give first 10, rows 3.
    first = 0;
    rows = -1;
    if (!was.pixels || !now.pixels || was.width != now.width || was.height != now.height) return;
    const size_t row_bytes = size_t(now.width) * sizeof(uint32_t);
    int32_t top = 0;
    while (top < now.height && memcmp(was.pixels + size_t(top) * size_t(now.width),
                                      now.pixels + size_t(top) * size_t(now.width), row_bytes) == 0)
        ++top;
    if (top == now.height) {
        rows = 0;
        return;
    }
    int32_t bottom = now.height - 1;
    while (bottom > top && memcmp(was.pixels + size_t(bottom) * size_t(now.width),
                                  now.pixels + size_t(bottom) * size_t(now.width), row_bytes) == 0)
        --bottom;
    first = top;
    rows = bottom - top + 1;
}

// The highest slot index in the shown state, or -1 when none is shown.
int32_t shown_slot() {
    int32_t shown = -1;
    for (int32_t i = 0; i < frame_slot_count; ++i)
        if (frame_ring[i].state.load(std::memory_order_acquire) == frame_shown) shown = i;
    return shown;
}

} // namespace

// Only a ready slot with a higher serial than the shown frame can be chosen; otherwise the shown
// slot stays chosen with is_new false.
frame_choice choose_frame() {
    const int32_t shown = shown_slot();
    const uint64_t shown_serial = shown >= 0 ? frame_ring[shown].serial.load() : 0;
    int32_t best = -1;
    uint64_t best_serial = shown_serial;
    for (int32_t i = 0; i < frame_slot_count; ++i) {
        if (frame_ring[i].state.load(std::memory_order_acquire) != frame_ready) continue;
        const uint64_t serial = frame_ring[i].serial.load();
        if (serial > best_serial) {
            best = i;
            best_serial = serial;
        }
    }
    // The builder may take back a ready slot that is not the newest; then keep what is shown.
    if (best < 0 || !frame_slot_move(best, frame_ready, frame_shown)) return {shown, false, 0, -1};
    // The frame shown until now is still held (shown): it is freed below, after the comparison.
    frame_choice choice{best, true, 0, -1};
    if (shown >= 0)
        changed_rows_between(frame_ring[shown], frame_ring[best], choice.changed_first,
                             choice.changed_rows);
    // Every other slot older than the chosen frame is freed, shown or ready; ready slots built
    // meanwhile with higher serials stay for a later render.
    for (int32_t i = 0; i < frame_slot_count; ++i) {
        if (i == best || frame_ring[i].serial.load() >= best_serial) continue;
        if (!frame_slot_move(i, frame_shown, frame_free))
            frame_slot_move(i, frame_ready, frame_free);
    }
    return choice;
}

namespace {

void draw_software_screen(int32_t slot, bool is_new, int32_t position) {
    const display_frame& frame = frame_ring[slot];
    // A new frame of the same size goes into the texture already there: making a texture per
    // frame had the driver allocate and fault in a fresh megabyte each time the cursor blinked.
    is_new = is_new || texture_behind;
    // After rows went straight into the window, the texture holds an older frame and must be
    // uploaded even when no new frame was chosen.
    texture_behind = false;
    // When refresh_hardware_img returns false, is_new is still true, so the next branch frees the
    // image and creates a new one.
    if (is_new && software_screen_hardware_frame != 0 &&
        refresh_hardware_img(software_screen_hardware_frame, frame.width, frame.height,
                             frame.pixels)) {
        ++software_frame_uploads;
    } else if (is_new || software_screen_hardware_frame == 0) {
        if (software_screen_hardware_frame != 0) free_hardware_img(software_screen_hardware_frame);
        software_screen_hardware_frame =
            create_hardware_img(frame.width, frame.height, frame.pixels, 0);
        ++software_frame_uploads;
    }
    if (software_screen_hardware_frame == 0) alert("Invalid software_screen_hardware_frame!!");
    const hardware_img* image = hardware_img_get(software_screen_hardware_frame);
    if (software_screen_hardware_frame != 0 && !image)
        alert("Invalid software_screen_hardware_frame!");
    const int32_t iw = image ? image->width : shown_width;
    const int32_t ih = image ? image->height : shown_height;
    // Covers the whole frame; the blend argument is 1 only when the software layer is not at
    // position 1, so that it goes over the layers drawn below it.
    draw_rect(0, 0, shown_width - 1, shown_height - 1, software_screen_hardware_frame, 0, 0, 0,
              iw - 1, ih - 1, position > 1 ? 1 : 0, placement_smooth);
    flush_batch();
}

// Free requests and unknown kinds do nothing here.
void run_command(const hgc_fields& c) {
    ++commands_run;
    switch (c.kind) {
    case hgc_draw_rect:
        draw_rect(int32_t(c.destination_xyz[0]), int32_t(c.destination_xyz[1]),
                  int32_t(c.destination_xyz[3]), int32_t(c.destination_xyz[4]), c.source,
                  c.destination, int32_t(c.source_xy[0]), int32_t(c.source_xy[1]),
                  int32_t(c.source_xy[2]), int32_t(c.source_xy[3]), c.blend, c.smooth);
        break;
    case hgc_triangle_2d: {
        // A 2D triangle takes x and y from each xyz triple of destination_xyz (indices 0,1 / 3,4 /
        // 6,7) and drops z.
        const float xy[6] = {c.destination_xyz[0], c.destination_xyz[1], c.destination_xyz[3],
                             c.destination_xyz[4], c.destination_xyz[6], c.destination_xyz[7]};
        draw_triangle_2d(xy, c.source, c.destination, c.source_xy, c.blend, c.smooth);
        break;
    }
    case hgc_triangle_3d:
        draw_triangle_3d(c.destination_xyz, c.source, c.destination, c.source_xy, c.blend, c.smooth,
                         c.cull, c.depth);
        break;
    case hgc_clear_depth:
        clear_depth(c.destination);
        break;
    case hgc_free:
        free_hardware_img(c.source);
        break;
    default:
        break;
    }
}

// The kinds that paint; a free paints nothing.
bool draws(int64_t kind) {
    return kind == hgc_draw_rect || kind == hgc_triangle_2d || kind == hgc_triangle_3d ||
           kind == hgc_clear_depth;
}

// The compare-exchange sets hgc_first_kept only while it is 0, so it keeps the earliest index
// processed since it was last cleared.
void mark_processed(int32_t index, HGC& command) {
    hgc_last_processed.store(index);
    int32_t none = 0;
    hgc_first_kept.compare_exchange_strong(none, index);
    command.rendered.store(1);
}

// Commands of frames that were never rendered: only what lasts (frees, drawing into images).
int32_t catch_up_walk(uint64_t built) {
    if (hgc_first.load() == 0) return 0;
    int32_t index = hgc_first.load();
    if (const int32_t last = hgc_last_processed.load(); last != 0) {
        const HGC* last_command = hgc_get(last);
        if (!last_command) {
            alert("Rendering: Last HGC is NULL!");
            return 0;
        }
        index = last_command->next.load(std::memory_order_acquire);
    }
    while (index != 0) {
        HGC* command = hgc_get(index);
        // Commands of the frame being shown, or of later ones, are left unmarked for frame_walk or
        // later renders.
        if (!command || command->serial >= built) break;
        const hgc_fields& c = command->command;
        if (c.kind == hgc_free || (draws(c.kind) && c.destination > 0)) run_command(c);
        mark_processed(index, *command);
        index = command->next.load(std::memory_order_acquire);
    }
    return index;
}

// match is 0 for the hardware layer and -1 for hardware1. Whichever pass comes first also runs
// frees and drawing into images, so these run once per render, while each pass draws only its own
// window layer.
void frame_walk(int32_t index, uint64_t built, bool first_pass, int32_t match) {
    while (index != 0) {
        HGC* command = hgc_get(index);
        if (!command) {
            const HGC* oldest = hgc_get(hgc_first_kept.load());
            alert_number(int64_t(uint32_t(built)));
            alert_number(int64_t(uint32_t(oldest ? oldest->serial : 0)));
            alert_number(index);
            alert("Renderer: Command does not exist.");
            return;
        }
        // A command stamped for a later frame stops the walk; it waits for the render of that
        // frame.
        if (command->serial != built) return;
        const hgc_fields& c = command->command;
        if (c.kind == hgc_free) {
            if (first_pass) run_command(c);
        } else if (draws(c.kind) && ((c.destination > 0 && first_pass) || c.destination == match)) {
            run_command(c);
        }
        mark_processed(index, *command);
        index = command->next.load(std::memory_order_acquire);
    }
}

// Bars are given in frame coordinates beyond the frame's edges, reaching one pixel past the window
// edge. With bars at the sides, ox = 180 and sx = 1, the left bar spans -181..-1 and the right one
// fw..820.
void draw_letterbox(int32_t fw, int32_t fh, int32_t window_w, int32_t window_h) {
    if (letterbox_image == 0) {
        uint32_t transparent_black = 0;
        letterbox_image = create_hardware_img(1, 1, &transparent_black, 0);
    }
    const double ox = placement_x1;
    const double oy = placement_y1;
    const double sx = placement_scale_x;
    const double sy = placement_scale_y;
    auto bar = [](double x1, double y1, double x2, double y2) {
        draw_rect(int32_t(std::trunc(x1)), int32_t(std::trunc(y1)), int32_t(std::trunc(x2)),
                  int32_t(std::trunc(y2)), letterbox_image, 0, 0, 0, 0, 0, 0, 0);
    };
    if (letterbox_kind == letterbox_sides) {
        bar(-ox / sx - 1, 0, -1, fh - 1);
        bar(fw, 0, (window_w - ox - 1) / sx + 1, fh - 1);
    } else if (letterbox_kind == letterbox_top_bottom) {
        bar(0, -oy / sy - 1, fw - 1, -1);
        bar(0, fh, fw - 1, (window_h - oy - 1) / sy + 1);
    }
    flush_batch();
}

void draw_layers(const frame_choice& choice, uint64_t built, int32_t window_w, int32_t window_h) {
    const int32_t software = software_layer_position.load();
    const int32_t hardware = hardware_layer_position.load();
    const int32_t hardware1 = hardware1_layer_position.load();
    bool first_hardware_pass = true;
    int32_t walk_start = 0;
    // Position 0 clears colour and depth, and positions 1 to 5 draw whichever layers hold them, so
    // a higher position lands on top; the letterbox bars come after every layer.
    for (int32_t p = 0; p <= 5; ++p) {
        if (p == 0) {
            set_destination(0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            continue;
        }
        if (p == software) draw_software_screen(choice.chosen, choice.is_new, p);
        if (p == hardware || p == hardware1) {
            // The catch-up walk runs once per render, and both hardware passes start from the
            // index it returns.
            if (first_hardware_pass) walk_start = catch_up_walk(built);
            frame_walk(walk_start, built, first_hardware_pass, p == hardware1 ? -1 : 0);
            flush_batch();
            first_hardware_pass = false;
        }
        if (p == 5 && letterbox_kind != letterbox_none)
            draw_letterbox(shown_width, shown_height, window_w, window_h);
    }
}

// The window shows the software screen alone, pixel for pixel, and the new frame changed only
// rows of it (or nothing): those rows can go straight into the window.
bool rows_will_do(const frame_choice& choice, int32_t window_w, int32_t window_h) {
    if (choice.changed_rows < 0 || !top_window_child_can_put()) return false;
    if (renders_drawn.load(std::memory_order_relaxed) == 0 || last_render_ran_commands)
        return false;
    // Hardware commands still waiting would need a full GL render.
    if (hgc_first.load() != 0 && hgc_last.load() != hgc_last_processed.load()) return false;
    if (software_layer_position.load() == 0 || letterbox_kind != letterbox_none) return false;
    // Bit 0 of hold_program also stops the swap in render_frame; a pending reshape, like a
    // full-screen change, needs the full path.
    if ((hold_program.load() & 1) != 0 || reshape_pending.load() != 0) return false;
    if (full_screen_request.load() != -1 || full_screen_mode.load() != 0) return false;
    return window_w == shown_width && window_h == shown_height && placement_x1 == 0 &&
           placement_y1 == 0 && placement_width == shown_width && placement_height == shown_height;
}

// A frame with no changed row only counts; it puts nothing.
void put_changed_rows(const frame_choice& choice) {
    if (choice.changed_rows == 0) {
        frames_unchanged.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The window now shows a newer frame than the texture, so the next full render uploads again.
    texture_behind = true;
    if (!rows_put_since_swap) {
        // The last swap must be on the screen before rows go over it.
        glFinish();
        top_window_sync_child();
        rows_put_since_swap = true;
    }
    const display_frame& frame = frame_ring[choice.chosen];
    top_window_put_child_rows(frame.pixels, frame.width, choice.changed_first, choice.changed_rows);
    row_updates.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

void render_frame() {
    if (render_busy != 0) return;
    render_busy = 1;
    if (window_destroyed.load() != 0) {
        render_busy = 0;
        return;
    }
    const frame_choice choice = choose_frame();
    if (choice.chosen < 0) {
        render_busy = 0;
        return;
    }
    const uint64_t built = last_built_serial.load();
    // A frame period that produced no new frame only matters to queued hardware commands; with
    // none waiting, drawing the same texture again would change no pixel.
    const int32_t tail = hgc_last.load();
    const bool commands_waiting = tail != 0 && tail != hgc_last_processed.load();
    // Skips when nothing new is chosen and either no command waits or no frame was built since the
    // last render, unless full screen is requested or a redraw is forced.
    if ((built == last_shown_serial || !commands_waiting) && !choice.is_new &&
        full_screen_request.load() == -1 && force_redraw.load() == 0) {
        render_busy = 0;
        return;
    }
    shown_width = frame_ring[choice.chosen].width;
    shown_height = frame_ring[choice.chosen].height;
    // Reads and clears the forced redraw in one step, so a request made during this render is kept
    // for the next.
    const bool forced = force_redraw.exchange(0) != 0;
    apply_window_policy(shown_width, shown_height);
    const int32_t window_w = window_width.load();
    const int32_t window_h = window_height.load();
    compute_placement(shown_width, shown_height, window_w, window_h);
    // The fast path puts the changed rows into the window without GL and records the serial as
    // shown.
    if (choice.is_new && !forced && !commands_waiting && rows_will_do(choice, window_w, window_h)) {
        put_changed_rows(choice);
        last_shown_serial = last_built_serial.load();
        render_busy = 0;
        return;
    }
    // Rows put by Xlib were drawn before their put returned, so this swap lands over them.
    rows_put_since_swap = false;
    const int64_t commands_before = commands_run;
    draw_layers(choice, built, window_w, window_h);
    last_render_ran_commands = commands_run != commands_before;
    last_shown_serial = last_built_serial.load();
    // While bit 0 of hold_program is set the picture is drawn but not swapped in.
    if ((hold_program.load() & 1) == 0) glutSwapBuffers();
    renders_drawn.fetch_add(1, std::memory_order_relaxed);
    render_busy = 0;
}

// Codes are 0 (empty place), 1 software, 2 hardware, 3 hardware1 and 4 GL. A code outside 0..4 or
// a repeated nonzero code raises the error before any store. Given (2,1,0,0), hardware goes to
// position 1, software to 2, and hardware1 and GL are hidden.
void set_display_order(int32_t a, int32_t b, int32_t c, int32_t d) {
    if (pending_error.load() != 0) return;
    const int32_t codes[4] = {a, b, c, d};
    for (int32_t i = 0; i < 4; ++i) {
        if (codes[i] < 0 || codes[i] > 4) {
            raise_error(error_illegal_function_call);
            return;
        }
        for (int32_t j = 0; j < i; ++j)
            if (codes[i] != 0 && codes[i] == codes[j]) {
                raise_error(error_illegal_function_call);
                return;
            }
    }
    std::atomic<int32_t>* layer_of_code[5] = {nullptr, &software_layer_position,
                                              &hardware_layer_position, &hardware1_layer_position,
                                              &gl_layer_position};
    // Every layer is hidden first, so a code left out of the four stays at position 0.
    for (int32_t code = 1; code <= 4; ++code)
        layer_of_code[code]->store(0);
    for (int32_t i = 0; i < 4; ++i)
        if (codes[i] != 0) layer_of_code[codes[i]]->store(i + 1);
}

void renderer_startup() {
    hgc_queue_startup();
    software_layer_position.store(1);
    hardware_layer_position.store(2);
    gl_layer_position.store(3);
    hardware1_layer_position.store(4);
}
