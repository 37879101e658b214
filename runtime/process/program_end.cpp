// The end of the program: the closing prompt and the hand-over to the exit sequence.
//
// The prompt goes to the page the window shows, inside a one-row VIEW PRINT of its bottom row,
// so whatever the program left on the rows above stays where it is. Keys typed before the prompt
// appeared are thrown away: only a key struck while the prompt is shown ends the wait. A window
// close or Ctrl+Break during the wait ends the process through the same exit sequence (close
// interception is switched off first, so the runtime, not the program, handles the close).
//
// A program whose screen is hidden has no window to show a prompt in: with a console window it
// asks on the console for Enter, and a console-only program just ends, its output flushed.
#include "runtime/process/program_end.h"
#include "runtime/core/timer_rest.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/files/file_table.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/language/error_statements.h"
#include "runtime/platform/console_io.h"
#include "runtime/platform/threads.h"
#include "runtime/screen/clear.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"

#include <cstring>

std::atomic<uint32_t> end_prompt_looks{0};

namespace {

const char end_prompt[] = "Press any key to continue";

void discard_typed_keys() {
    const int32_t mark = temp_mark_now();
    for (;;) {
        const bool got_key = read_inkey()->len > 0;
        temp_release(mark, 0);
        if (!got_key) return;
    }
}

void wait_for_key() {
    const int32_t mark = temp_mark_now();
    for (;;) {
        sleep_ms(100);
        if (stop_program.load() != 0) park_program_thread();
        const bool got_key = read_inkey()->len > 0;
        temp_release(mark, 0);
        end_prompt_looks.fetch_add(1);
        if (got_key) return;
    }
}

void windowed_ending() {
    set_write_page(display_page_handle());
    const int32_t rows = image_text_rows(write_image());
    view_print_statement(rows, rows, 1);
    // In the one-row view this scrolls the bottom row alone and leaves it blank.
    print_string(empty_string, 1);
    const int32_t mark = temp_mark_now();
    print_string(str_from_text(end_prompt, int32_t(strlen(end_prompt))), 0);
    temp_release(mark, 0);
    discard_typed_keys();
    auto_display.store(1);
    wait_for_key();
}

void console_ending() {
    static const char prompt[] = "\nPress enter to continue";
    console_out_write(reinterpret_cast<const uint8_t*>(prompt), sizeof prompt - 1);
    console_in_key_mode(false);
    console_out_flush();
    uint8_t key = 0;
    if (console_in_byte(&key, true) == console_in_stopping) park_program_thread();
}

} // namespace

void end_program() {
    close_all_files();
    close_intercepted.store(0);
    if (screen_hidden.load() == 0)
        windowed_ending();
    else if (options.console_window && !options.console_only)
        console_ending();
    console_out_flush();
    exit_requested.store(1);
    timer_nudge();
    park_program_thread();
}

void end_statement() {
    end_program();
}

void stop_statement() {
    end_program();
}

void system_statement() {
    close_all_files();
    close_intercepted.store(0);
    console_out_flush();
    exit_requested.store(1);
    timer_nudge();
    park_program_thread();
}

void program_fall_off_end(int32_t line) {
    // Its dialog's No ends the process; after Yes nothing follows but the end itself.
    handler_end_check(line);
    end_program();
}
