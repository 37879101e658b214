// Small BASIC programs translated by hand, run as console-only programs (standard input and
// output, no X server) or, with CONSOLE_PROBE_WINDOW=1, as ordinary windowed programs, so a test
// can compare what the two show.
//
// Usage: console_probe PROGRAM
//   session   10 INPUT "Name"; N$
//             20 PRINT "Hello, "; N$; "!"
//             30 LINE INPUT "Motto: "; M$
//             40 PRINT "["; M$; "]"
//             50 INPUT "Two numbers"; A&, B&
//             60 PRINT "Sum:"; A& + B&
//             70 PRINT "Name", "Age", "City"
//             80 PRINT 1, 22, 333, 4444, 55555, 6
//             90 PRINT "x"; TAB(10); "y"; SPC(3); "z"; TAB(5); "w"
//            100 PRINT STRING$(85, "-")
//            110 PRINT STRING$(80, "=")
//            120 PRINT "Total", : PRINT USING "##.##"; 3.14159
//            130 WRITE "Ann", 42
//            140 PRINT "done"
//   numbers   10 INPUT "Numbers"; A&, B&
//             20 PRINT A& * B&
//             30 GOTO 10                  (ends with error 62 at the end of input)
//   error     10 PRINT "before"
//             20 ERROR 5
//             30 PRINT "after"
//   window    10 PRINT "asking for the window"
//             20 SCREENSHOW-style show of the window
//             30 PRINT "shown"
//   inkey     10 K$ = INKEY$: IF K$ = "" THEN 10
//             20 PRINT ASC(K$);
//             30 IF K$ <> "q" THEN 10
//             40 PRINT
//   forever   10 PRINT "line": GOTO 10
//   sound     10 SOUND 440, 9
//             20 SOUND 880, 9
//             30 PRINT "played"
// Every program ends with END.
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/display/window_statements.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/numbers/number_text.h"
#include "runtime/numbers/print_using.h"
#include "runtime/numbers/string_fill.h"
#include "runtime/process/program_end.h"
#include "runtime/process/startup.h"
#include "runtime/process/statement_frame.h"
#include "runtime/screen/line_input.h"
#include "runtime/screen/text_output.h"
#include "runtime/sound/sound_statements.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t input_type_string = input_string_bit;
constexpr uint32_t input_type_long = 32;

const char* program_name = "";

// The statement after an INPUT: a stop request while it waited parks the program.
void after_input() {
    if (stop_program.load() != 0) park_program_thread();
}

void input_string(const char* prompt, rt_str* variable, bool line_mode) {
    print_string(literal(prompt), 0);
    input_types[1] = input_type_string | (line_mode ? input_line_mode_bit : 0);
    input_vars[1] = variable;
    input_statement(1, 1);
    after_input();
}

void input_two_longs(const char* prompt, int32_t* a, int32_t* b) {
    print_string(literal(prompt), 0);
    input_types[1] = input_type_long;
    input_vars[1] = a;
    input_types[2] = input_type_long;
    input_vars[2] = b;
    input_statement(2, 1);
    after_input();
}

void session_program() {
    rt_str* name = str_new(0, false);
    rt_str* motto = str_new(0, false);
    int32_t a = 0, b = 0;
    do
        input_string("Name? ", name, false);
    while (statement_end(10));
    do
        if (print_item(literal("Hello, ")) && print_item(name) && print_item(literal("!")))
            print_string(empty_string, 1);
    while (statement_end(20));
    do
        input_string("Motto: ", motto, true);
    while (statement_end(30));
    do
        if (print_item(literal("[")) && print_item(motto) && print_item(literal("]")))
            print_string(empty_string, 1);
    while (statement_end(40));
    do
        input_two_longs("Two numbers? ", &a, &b);
    while (statement_end(50));
    do {
        if (print_item(literal("Sum:"))) {
            print_int(a + b);
            print_string(empty_string, 1);
        }
    } while (statement_end(60));
    do {
        print_item(literal("Name"));
        print_next_zone();
        print_item(literal("Age"));
        print_next_zone();
        print_item(literal("City"));
        print_string(empty_string, 1);
    } while (statement_end(70));
    do {
        const int32_t values[] = {1, 22, 333, 4444, 55555, 6};
        for (size_t i = 0; i < 6; i++) {
            if (i > 0) print_next_zone();
            print_int(values[i]);
        }
        print_string(empty_string, 1);
    } while (statement_end(80));
    do {
        print_item(literal("x"));
        print_tab_to(10);
        print_item(literal("y"));
        print_spc(3);
        print_item(literal("z"));
        print_tab_to(5);
        print_item(literal("w"));
        print_string(empty_string, 1);
    } while (statement_end(90));
    do
        if (print_item(repeat_char(85, '-'))) print_string(empty_string, 1);
    while (statement_end(100));
    do
        if (print_item(repeat_char(80, '='))) print_string(empty_string, 1);
    while (statement_end(110));
    do {
        print_item(literal("Total"));
        print_next_zone();
        rt_str* out = str_new(0, true);
        using_double(literal("##.##"), 0, 3.14159, out);
        print_string(out, 1);
    } while (statement_end(120));
    do
        print_line("\"Ann\",42");
    while (statement_end(130));
    do
        print_line("done");
    while (statement_end(140));
}

void numbers_program() {
    int32_t a = 0, b = 0;
    for (;;) {
        do
            input_two_longs("Numbers? ", &a, &b);
        while (statement_end(10));
        do {
            print_int(a * b);
            print_string(empty_string, 1);
        } while (statement_end(20));
    }
}

void error_program() {
    do
        print_line("before");
    while (statement_end(10));
    do
        raise_error(5);
    while (statement_end(20));
    do
        print_line("after");
    while (statement_end(30));
}

void window_program() {
    do
        print_line("asking for the window");
    while (statement_end(10));
    do
        show_window();
    while (statement_end(20));
    do
        print_line("shown");
    while (statement_end(30));
}

void inkey_program() {
    for (;;) {
        rt_str* key = nullptr;
        do
            key = str_assign(str_new(0, false), read_inkey());
        while (statement_end(10));
        if (key->len == 0) {
            str_free(key);
            continue;
        }
        do
            print_int(key->data[0]);
        while (statement_end(20));
        const bool last = key->data[0] == 'q';
        str_free(key);
        if (last) break;
    }
    do
        print_string(empty_string, 1);
    while (statement_end(40));
}

void forever_program() {
    for (;;) {
        do
            print_line("line");
        while (statement_end(10));
    }
}

void sound_program() {
    do
        sound_statement(440, 9);
    while (statement_end(10));
    do
        sound_statement(880, 9);
    while (statement_end(20));
    do
        print_line("played");
    while (statement_end(30));
}

struct probe_program {
    const char* name;
    void (*run)();
};
const probe_program programs[] = {
    {"session", session_program}, {"numbers", numbers_program}, {"error", error_program},
    {"window", window_program},   {"inkey", inkey_program},     {"forever", forever_program},
    {"sound", sound_program},
};

void program_main() {
    program_temp_mark = temp_mark_now();
    for (const probe_program& p : programs)
        if (strcmp(p.name, program_name) == 0) p.run();
    end_program();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: console_probe session|numbers|error|window|inkey|forever|sound\n");
        return 2;
    }
    program_name = argv[1];
    program_options chosen{};
    const char* window = getenv("CONSOLE_PROBE_WINDOW");
    chosen.console_only = !(window && strcmp(window, "1") == 0);
    return runtime_main(argc, argv, program_main, chosen);
}
