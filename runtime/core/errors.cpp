// Runtime errors: recording the first error of a statement, the critical errors that end the
// process, the statement event check with its hold loop, and the error dialog.
//
// pending_error is only ever moved away from 0 by a compare-exchange, so when two threads raise at
// the same moment exactly one number is kept and the other is dropped, as for any second error of
// a statement. Only the program thread clears it (the dialog's Yes).
//
// A critical error ends the process with exit code 1: the program died, and the script that ran
// it must not take that for success. Only the program thread waits for a person: an alert from
// any other thread is shown by a box of its own, so the frames and the exit sequence go on.
#include "runtime/core/errors.h"
#include "runtime/core/timer_rest.h"
#include "runtime/core/error_trap.h"
#include "runtime/core/run_state.h"
#include "runtime/core/event_traps.h"
#include "runtime/platform/console_io.h"
#include "runtime/platform/message_box.h"
#include "runtime/platform/process.h"
#include "runtime/platform/threads.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

std::atomic<int32_t> pending_error{0};
std::atomic<int32_t> event_pending{0};
std::atomic<int32_t> retry_statement{0};
uint32_t error_line = 0;

namespace {

struct error_text {
    int32_t number;
    const char* message;
};

const error_text error_messages[] = {
    {1, "NEXT without FOR"},
    {2, "Syntax error"},
    {3, "RETURN without GOSUB"},
    {4, "Out of DATA"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {8, "Label not defined"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {12, "Illegal in direct mode"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "String formula too complex"},
    {17, "Cannot continue"},
    {18, "Function not defined"},
    {19, "No RESUME"},
    {20, "RESUME without error"},
    {24, "Device timeout"},
    {25, "Device fault"},
    {26, "FOR without NEXT"},
    {27, "Out of paper"},
    {29, "WHILE without WEND"},
    {30, "WEND without WHILE"},
    {33, "Duplicate label"},
    {35, "Subprogram not defined"},
    {37, "Argument-count mismatch"},
    {38, "Array not defined"},
    {40, "Variable required"},
    {50, "FIELD overflow"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {56, "FIELD statement active"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {69, "Communication-buffer overflow"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {72, "Disk-media error"},
    {73, "Feature unavailable"},
    {74, "Rename across disks"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {258, "Invalid handle"},
    {300, "Memory region out of range"},
    {301, "Invalid size"},
    {302, "Source memory region out of range"},
    {303, "Destination memory region out of range"},
    {304, "Source and destination memory regions out of range"},
    {305, "Source memory has been freed"},
    {306, "Destination memory has been freed"},
    {307, "Memory already freed"},
    {308, "Memory has been freed"},
    {309, "Memory not initialized"},
    {310, "Source memory not initialized"},
    {311, "Destination memory not initialized"},
    {312, "Source and destination memory not initialized"},
    {313, "Source and destination memory have been freed"},
};

const error_text critical_messages[] = {
    {11, "Division by zero"},
    {256, "Out of stack space"},
    {257, "Out of memory"},
    {259, "Cannot find dynamic library file"},
    {260, "Sub/Function does not exist in dynamic library"},
    {261, "Sub/Function does not exist in dynamic library"},
    {262, "Function unavailable in NUBIRA"},
    {263, "Paths/Filename illegal in NUBIRA"},
    {270, "_GL command called outside of SUB _GL's scope"},
    {271, "END/SYSTEM called within SUB _GL's scope"},
};

bool in_critical_band(int32_t n) {
    return n >= critical_band_first && n <= critical_band_last;
}

constexpr int critical_exit_code = 1;

// A console program has nobody to answer a dialog: its text goes to stderr, after everything the
// program printed before it, and the program ends as a failure (exit code 1) through the exit
// sequence, which closes its files.
[[noreturn]] void console_error_exit(char* text, const char* title) {
    static const char question[] = "\nContinue?";
    const size_t len = strlen(text);
    const size_t question_len = sizeof question - 1;
    if (len >= question_len && strcmp(text + len - question_len, question) == 0)
        text[len - question_len] = '\0';
    console_out_flush();
    fprintf(stderr, "%s\n%s\n", title, text);
    fflush(stderr);
    program_exit_code.store(1);
    exit_requested.store(1);
    timer_nudge();
    park_program_thread();
}

} // namespace

const char* error_message(int32_t n) {
    for (const error_text& e : error_messages)
        if (e.number == n) return e.message;
    return "Unprintable error";
}

bool critical_error_text(int32_t n, const char** text, char* title, int title_size) {
    if (n >= critical_out_of_memory_first && n <= critical_out_of_memory_last) {
        *text = "Out of memory";
        snprintf(title, size_t(title_size), "Critical Error #%" PRIi32, n - 500);
        return true;
    }
    for (const error_text& e : critical_messages) {
        if (e.number != n) continue;
        *text = e.message;
        // 257 is the allocation failure of the first table and carries its number like 502-518.
        snprintf(title, size_t(title_size),
                 n == critical_out_of_memory ? "Critical Error #1" : "Critical Error");
        return true;
    }
    return false;
}

void critical_error(int32_t n) {
    const char* text = nullptr;
    char title[64];
    if (!critical_error_text(n, &text, title, sizeof title)) {
        text = error_message(n);
        snprintf(title, sizeof title, "Critical Error");
    }
    show_message_box(text, title, mb_system_modal);
    end_process(critical_exit_code);
}

int32_t raise_error(int32_t n) {
    const char* text = nullptr;
    char title[64];
    // Division by zero from arithmetic (and ERROR 11) is an ordinary, trappable error; only the
    // hardware fault route ends the process with it, through critical_error.
    if (n != error_division_by_zero && critical_error_text(n, &text, title, sizeof title))
        critical_error(n);
    if (n <= 0) n = error_illegal_function_call;
    int32_t expected = 0;
    if (!pending_error.compare_exchange_strong(expected, n)) return expected;
    event_pending.store(1);
    return n;
}

bool error_dialog_text(int32_t n, uint32_t line, char* text, int text_size, char* title,
                       int title_size) {
    const bool critical = in_critical_band(n);
    snprintf(text, size_t(text_size), "Line:%" PRIu32 "\n%s%s", line, error_message(n),
             critical ? "" : "\nContinue?");
    snprintf(title, size_t(title_size), "%s%" PRIi32,
             critical ? "Critical Error #" : "Unhandled Error #", n);
    return critical;
}

void error_dialog() {
    const int32_t n = pending_error.load();
    char text[256];
    char title[64];
    const bool critical = error_dialog_text(n, error_line, text, sizeof text, title, sizeof title);
    if (options.console_only) console_error_exit(text, title);
    if (critical) {
        show_message_box(text, title, mb_ok);
        end_process(critical_exit_code);
    }
    const int answer = show_message_box(text, title, mb_system_modal | mb_yes_no);
    // The box also closes when the process is ending (the window's close button while it is
    // shown): that ends the program as No does.
    if (answer == id_no || answer == id_ok || stop_program.load() != 0) {
        exit_requested.store(1);
        timer_nudge();
        park_program_thread();
    }
    // Yes, or a box that could not be shown (0): the program goes on with the next statement.
    pending_error.store(0);
}

void statement_check_hold() {
    // Acquire: whatever another thread recorded before it raised event_pending (a due trap, an
    // error) is seen by the reads below.
    event_pending.exchange(0, std::memory_order_acquire);
    retry_statement.store(0);
    while (hold_program.load() != 0 || stop_program.load() != 0) {
        if (stop_program.load() != 0) park_program_thread();
        sleep_ms(10);
    }
}

void statement_event_check(int32_t line) {
    statement_check_hold();
    if (pending_error.load() == program_restart_mark) {
        // A RUN from an event handler: the statement that waits gives up, its frame leaves.
        event_pending.store(1);
        return;
    }
    if (pending_error.load() != 0) {
        // A check inside a statement (a wait) leaves a trappable error to the statement's own end,
        // whose frame knows where the handler is.
        if (error_trap_wanted()) {
            event_pending.store(1);
            return;
        }
        error_line = uint32_t(line);
        error_dialog();
        return;
    }
    dispatch_events();
}

int show_message_box(const char* text, const char* title, uint32_t flags) {
    // Hosted mode, which would write the box to a result file instead, is not built.
    return platform_message_box(text, title, (flags & 0xF) == mb_yes_no);
}

void alert(const char* text) {
    if (on_program_thread())
        platform_message_box(text, "Alert", false);
    else
        platform_message_box_detached(text, "Alert");
}

void alert_number(int64_t n) {
    char text[32];
    snprintf(text, sizeof text, "%" PRIi64, n);
    alert(text);
}
