// MUSICBOX.BAS, statement by statement. Each statement releases its temporaries and, when an
// event is pending, runs the statement check with its BASIC line number (a retry runs it again);
// the check is where the PLAY event's GOSUB 200 runs. N, I and F are single-precision variables.
#include "examples/music_box/music_box.h"

#include "runtime/core/event_traps.h"
#include "runtime/core/rt_string.h"
#include "runtime/numbers/number_text.h"
#include "runtime/process/program_end.h"
#include "runtime/process/statement_frame.h"
#include "runtime/screen/clear.h"
#include "runtime/sound/sound_statements.h"

namespace {

float n = 0; // N
float i = 0; // I
float f = 0; // F

// PRINT of a number: its text, then one blank.
bool print_number(float value) {
    return print_item(str_concat(str_of_single(value), literal(" ")));
}

// Lines 200 to 220, the PLAY event's handler (handler 1).
void refill_tune() {
    do
        n = n + 1;
    while (statement_end(200));
    bool refill = false;
    do
        refill = n == 1;
    while (then_block_check(210));
    if (refill) {
        do
            play_statement(literal("MB E F G4 MS G16 A16 G16 F16 ML E4 MN C4"));
        while (statement_end(210));
    }
}

const event_handler handlers[] = {refill_tune};

} // namespace

void music_box_main() {
    program_temp_mark = temp_mark_now();
    program_handlers = handlers;
    program_handler_count = 1;
    do
        cls_statement(0, 0, 0);
    while (statement_end(20));
    do
        print_line("Music box");
    while (statement_end(30));
    do
        on_play_gosub(2, 1);
    while (statement_end(40));
    do
        play_on();
    while (statement_end(50));
    do
        play_statement(literal("MB T180 O2 L8 CDEC CDEC E F G4"));
    while (statement_end(60));
    do
        print_item(literal("The tune plays while the program counts:"));
    while (statement_end(70));
    for (i = 1; i <= 5; i = i + 1) {
        do
            print_number(i);
        while (statement_end(80));
    }
    do
        print_string(empty_string, 1);
    while (statement_end(80));
    for (;;) {
        bool more = false;
        do
            more = n < 1 || play_function(0) > 0;
        while (statement_end(90));
        if (!more) break;
    }
    do
        play_off();
    while (statement_end(100));
    do
        play_statement(literal("MF"));
    while (statement_end(110));
    for (f = 400; f <= 1600; f = f + 400) {
        do
            sound_statement(f, 2);
        while (statement_end(120));
    }
    do
        sound_statement(32767, 3);
    while (statement_end(130));
    do
        if (print_item(literal("Wrong answer!"))) {
            print_item(str_chr(7));
            print_string(empty_string, 1);
        }
    while (statement_end(140));
    do
        sound_statement(32767, 3);
    while (statement_end(150));
    do
        beep_statement();
    while (statement_end(160));
    do
        if (print_item(literal("Refills:"))) {
            print_number(n);
            print_string(empty_string, 1);
        }
    while (statement_end(170));
    end_program();
}
