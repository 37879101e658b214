// ADDRBOOK.BAS, statement by statement. Each statement releases its temporaries and, when an event
// is pending, runs the statement check with its BASIC line number (a retry runs it again).
#include "examples/address_book/address_book.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/field_buffers.h"
#include "runtime/files/file_position.h"
#include "runtime/files/file_system.h"
#include "runtime/files/open_close.h"
#include "runtime/files/text_files.h"
#include "runtime/numbers/print_using.h"
#include "runtime/numbers/read_data.h"
#include "runtime/numbers/string_fill.h"
#include "runtime/process/program_end.h"
#include "runtime/screen/text_output.h"
#include "runtime/process/statement_frame.h"

#include <cstring>

namespace {

// The DATA items of the listing, read in order as name, city pairs for records 1 to 4; the length
// passed to read_data_string drops the closing NUL, and data_position is the read cursor into this
// text.
const char data_text[] = "\"Maria Lopez\",\"Lisbon\",\"Ann Smith\",\"Oslo\","
                         "\"Zoe Chen\",\"Taipei\",\"Bob Brown\",\"Leeds\"";
int32_t data_position = 0;
// Slots 1 to 4 hold the BASIC arrays; slot 0 is never created or used.
rt_str* names[5] = {};
rt_str* cities[5] = {};
// nm and ct are the two FIELD variables of file 1, while n_var and c_var take the DATA values
// before LSET and RSET copy them into the record buffer.
rt_str* nm = nullptr;
rt_str* ct = nullptr;
rt_str* n_var = nullptr;
rt_str* c_var = nullptr;
rt_str* line_var = nullptr;

void read_item(rt_str* variable) {
    read_data_string(reinterpret_cast<const uint8_t*>(data_text), &data_position,
                     int32_t(sizeof data_text - 1), variable);
}

// A fresh empty variable: created with false, so temp_release does not free it at the statement's
// end, unlike the str_new(0, true) temporary built in report_line.
rt_str* variable() {
    return str_new(0, false);
}

// One PRINT #2, USING line: each using_* call fills the next field of the template and returns the
// position after it, so ## takes i, the backslash pair a fixed-width name and & the city.
void report_line(int32_t i) {
    rt_str* tmpl = literal("## \\          \\ &");
    rt_str* out = str_new(0, true);
    int32_t at = using_integer(tmpl, 0, i, out);
    at = using_string(tmpl, at, names[i], out);
    using_string(tmpl, at, cities[i], out);
    print_to_file(2, out, 0, 0, 1);
}

} // namespace

// The mark is taken before any string is made, so every statement_end releases only what a
// statement created after this point.
void address_book_main() {
    program_temp_mark = temp_mark_now();
    for (int i = 1; i <= 4; i++) {
        names[i] = variable();
        cities[i] = variable();
    }
    nm = variable();
    ct = variable();
    n_var = variable();
    c_var = variable();
    line_var = variable();
    data_position = 0;

    do
        open_statement(literal("ADDRBOOK.DAT"), 1, 0, 0, 1, 32, 1);
    while (statement_end(30));
    // Fields are laid out in the order added: nm takes bytes 0 to 15 of the record, ct bytes 16 to
    // 31.
    do {
        field_start(1);
        field_add(nm, 16);
        field_add(ct, 16);
    } while (statement_end(40));
    // LSET pads the name on the right and RSET pads the city on the left, which is why the
    // read-back below uses RTRIM for names and LTRIM for cities.
    for (int i = 1; i <= 4; i++) {
        do {
            read_item(n_var);
            read_item(c_var);
        } while (statement_end(60));
        do
            left_set(nm, n_var);
        while (statement_end(70));
        do
            right_set(ct, c_var);
        while (statement_end(80));
        do
            put_record(1, i, 1);
        while (statement_end(90));
    }
    for (int i = 1; i <= 4; i++) {
        do
            get_record(1, i, 1);
        while (statement_end(120));
        do
            str_assign(names[i], str_rtrim(nm));
        while (statement_end(130));
        do
            str_assign(cities[i], str_ltrim(ct));
        while (statement_end(140));
    }
    do
        close_statement(1, 1);
    while (statement_end(160));
    // Bubble sort over 4 entries: pass i stops at 4 - i, since each pass settles the largest
    // remaining name at the end.
    for (int i = 1; i <= 3; i++)
        for (int j = 1; j <= 4 - i; j++) {
            bool swap = false;
            // The comparison's result goes through temp_release, and that result becomes the swap
            // decision.
            do
                swap = temp_release(program_temp_mark, str_greater(names[j], names[j + 1])) != 0;
            while (statement_end(190));
            // Pointers are swapped in both arrays together, so each city stays with its name.
            if (swap) {
                std::swap(names[j], names[j + 1]);
                std::swap(cities[j], cities[j + 1]);
            }
        }
    do
        open_statement(literal("REPORT.TXT"), 4, 0, 0, 2, -1, 0);
    while (statement_end(220));
    for (int i = 1; i <= 4; i++) {
        do
            report_line(i);
        while (statement_end(240));
    }
    do
        close_statement(2, 1);
    while (statement_end(260));
    // Closed and opened again, so LINE INPUT reads the report from its first line.
    do
        open_statement(literal("REPORT.TXT"), 3, 0, 0, 2, -1, 0);
    while (statement_end(270));
    for (;;) {
        bool more = false;
        // The loop also ends when an error is pending, so a failing EOF check does not keep it
        // going.
        do
            more = eof_function(2) == 0 && pending_error.load() == 0;
        while (statement_end(280));
        if (!more) break;
        do
            line_input_statement(2, line_var);
        while (statement_end(290));
        do {
            print_fit_check(line_var);
            print_string(line_var, 1);
        } while (statement_end(300));
    }
    do
        close_statement(2, 1);
    while (statement_end(320));
    do
        files_statement(literal("*.DAT"), 1);
    while (statement_end(330));
    end_program();
}
