// A program in the shape the translator generates, for the window test of event traps: real
// timer ticks from the on-timer thread and a real F1 press from the X server.
//
//   10 ON TIMER(1) GOSUB 100: ON KEY(1) GOSUB 200: TIMER ON: KEY(1) ON
//   20 PRINT "ready"
//   30 SLEEP
//   40 IF ticks < 2 OR keys < 1 THEN 30
//   50 PRINT "done": TIMER OFF
//   60 SLEEP: SYSTEM
//   100 ticks = ticks + 1: PRINT "tick";: RETURN
//   200 keys = keys + 1: PRINT "F1";: RETURN
// Each line it prints also goes to stdout (with the seconds since the start for the ticks), so
// the test knows when to press the key and can check the timer's period.
#include "runtime/basic_runtime.h"

#include <cstdio>

namespace {

int16_t ticks = 0;
int16_t keys = 0;
int64_t start_ms = 0;

void say(const char* text) {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

void events_program(int32_t entry) {
    int32_t jump = entry;
    if (jump != 0) goto dispatch;
    program_begin(events_program);
    start_ms = clock_ms();
s1:
    on_timer_gosub(1, 100);
    on_key_gosub(1, 200);
    timer_on();
    key_trap_on(1);
    if ((jump = stmt_end(1, 10)) != 0) goto dispatch;
s2:
    if (print_item(literal("ready"))) print_end();
    say("ready");
    if ((jump = stmt_end(2, 20)) != 0) goto dispatch;
s3:
    sleep_statement(0, false);
    if ((jump = stmt_end(3, 30)) != 0) goto dispatch;
s4:
    if (ticks < 2 || keys < 1) {
        if ((jump = then_check(4, 40)) != 0) goto dispatch;
        goto s3;
    }
    if ((jump = stmt_end(4, 40)) != 0) goto dispatch;
s5:
    if (print_item(literal("done"))) print_end();
    timer_off();
    say("done");
    if ((jump = stmt_end(5, 50)) != 0) goto dispatch;
s6:
    sleep_statement(0, false);
    system_statement();
s100:
    ticks = int_add(ticks, 1);
    print_item(literal("tick"));
    std::printf("tick %.3f\n", double(clock_ms() - start_ms) / 1000.0);
    std::fflush(stdout);
    jump = gosub_return();
    if (jump) goto dispatch;
    if ((jump = stmt_end(100, 100)) != 0) goto dispatch;
    return;
s200:
    keys = int_add(keys, 1);
    print_item(literal("F1"));
    say("key");
    jump = gosub_return();
    if (jump) goto dispatch;
    if ((jump = stmt_end(200, 200)) != 0) goto dispatch;
    return;
dispatch:
    if (jump == frame_leave) return;
    switch (jump) {
    case 1:
        goto s1;
    case 2:
        goto s2;
    case 3:
        goto s3;
    case 4:
        goto s4;
    case 5:
        goto s5;
    case 6:
        goto s6;
    case 100:
        goto s100;
    case 200:
        goto s200;
    }
}

void program_entry() {
    events_program(0);
}

} // namespace

int main(int argc, char** argv) {
    return runtime_main(argc, argv, program_entry);
}
