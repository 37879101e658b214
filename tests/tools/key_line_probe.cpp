// Walks through the function-key line's states one key press at a time, for the window test that
// reads the bottom row back from the window's pixels.
//
// Usage: key_line_probe
// Each step prints "step N" once its statements have run; any key moves on to the next step:
//   1  KEY 1, "LIST"; KEY 2, "RUN" + CHR$(13); KEY ON
//   2  KEY OFF
//   3  KEY ON; LOCATE 25, 1: PRINT "XYZ";   (the line overwritten)
//   4  CLS                                  (the line drawn again)
//   5  SCREEN 12                            (the line on the graphics screen's last row)
//   6  KEY OFF
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/input/key_events.h"
#include "runtime/process/startup.h"
#include "runtime/screen/clear.h"
#include "runtime/screen/image.h"
#include "runtime/screen/key_line.h"
#include "runtime/screen/text_output.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

rt_str* text(const char* s) {
    return str_from_text(s, int32_t(strlen(s)));
}

void step_1() {
    key_define_statement(1, text("LIST"));
    key_define_statement(2, text("RUN\r"));
    key_on_statement();
}
void step_3() {
    key_on_statement();
    locate_statement(25, 1, 0, 0, 0, 3);
    print_string(text("XYZ"), 0);
}
void step_4() {
    cls_statement(0, 0, 0);
}
void step_5() {
    screen_statement(12, 0, 0, 0, 0, 1);
}

void (*const steps[])() = {step_1, key_off_statement, step_3, step_4, step_5, key_off_statement};

bool wait_for_key() {
    while (stop_program.load() == 0) {
        uint8_t character = 0, scan = 0;
        {
            const std::lock_guard<std::mutex> hold(key_input_mutex);
            if (key_queue_read_locked(&character, &scan)) return true;
        }
        key_queue_wait(100);
    }
    return false;
}

void probe_program() {
    int n = 0;
    for (void (*step)() : steps) {
        if (n > 0 && !wait_for_key()) break;
        const int32_t mark = temp_mark_now();
        step();
        temp_release(mark, 0);
        printf("step %d\n", ++n);
        fflush(stdout);
    }
    while (stop_program.load() == 0)
        wait_for_key();
    park_program_thread();
}

} // namespace

int main(int argc, char** argv) {
    return runtime_main(argc, argv, probe_program);
}
