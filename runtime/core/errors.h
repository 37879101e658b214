// Runtime errors and the per-statement event check.
//
// pending_error holds the first error raised since it was last cleared; a later raise never
// replaces it (compare-exchange from 0, so two threads raising at once still keep one). While it
// is non-zero every runtime statement returns at once. Critical numbers never reach
// pending_error: they show their box and end the process from the raising thread.
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> pending_error;
extern std::atomic<int32_t> event_pending;
extern std::atomic<int32_t> retry_statement;
extern uint32_t error_line;

// Message-box flags and results, with the values the dialog callers expect.
constexpr uint32_t mb_ok = 0x0;
constexpr uint32_t mb_yes_no = 0x4;
constexpr uint32_t mb_system_modal = 0x1000;
constexpr int id_ok = 1;
constexpr int id_yes = 6;
constexpr int id_no = 7;

// Error numbers raised from many places. The critical ones end the process with their box; the
// three out-of-memory numbers differ only in the title of that box ("Critical Error #1", "#2",
// "#3").
constexpr int32_t error_illegal_function_call = 5;
constexpr int32_t error_out_of_memory = 7;
constexpr int32_t error_division_by_zero = 11;
constexpr int32_t error_out_of_string_space = 14;
// INPUT # at the end of a file, and INPUT at the end of standard input.
constexpr int32_t error_input_past_end = 62;
constexpr int32_t error_invalid_handle = 258;
// A hardware arithmetic fault (division by zero): shown as critical through critical_error; the
// same number raised by raise_error (arithmetic, ERROR 11) is an ordinary error.
constexpr int32_t critical_fp_fault = 11;
constexpr int32_t critical_out_of_memory = 257;
constexpr int32_t critical_out_of_memory_2 = 502;
constexpr int32_t critical_out_of_memory_3 = 503;
// The string stores' own allocation failures, each with its own title number.
constexpr int32_t critical_descriptor_stack = 508;     // free_descriptors cannot grow
constexpr int32_t critical_low_area_list = 509;        // low_area_list cannot grow
constexpr int32_t critical_string_space_list = 510;    // string_space_list cannot grow
constexpr int32_t critical_temp_list = 511;            // temp_list cannot grow
constexpr int32_t critical_string_space = 512;         // string_space cannot be reallocated
constexpr int32_t critical_low_area_full = 513;        // low_area full after compaction
constexpr int32_t critical_low_descriptor = 514;       // a low_desc would overlap string bytes
constexpr int32_t critical_fixed_low_descriptor = 515; // the same, for a fixed-length string
// INPUT cannot copy the page it edits (its snapshot, its work image).
constexpr int32_t critical_input_snapshot = 516;
constexpr int32_t critical_input_work = 517;
// Every number from the first to the last out-of-memory number is critical ("Out of memory",
// titled with the number minus 500).
constexpr int32_t critical_out_of_memory_first = 502;
constexpr int32_t critical_out_of_memory_last = 518;
// Errors in this band are recorded like others but end the process at the statement check.
constexpr int32_t critical_band_first = 300;
constexpr int32_t critical_band_last = 313;

int32_t raise_error(int32_t n);
// Shows the critical box of n and ends the process, whatever n is (the fault routes).
[[noreturn]] void critical_error(int32_t n);
void statement_event_check(int32_t line);
// The first steps of every statement check: clears the event and retry words and holds the
// program while it is paused (parks it when the process is ending).
void statement_check_hold();
void error_dialog();
void dispatch_events();

// The message text of an ordinary error number, "Unprintable error" when it has none.
const char* error_message(int32_t n);
// Text and title of a critical error number; false when n is not critical.
bool critical_error_text(int32_t n, const char** text, char* title, int title_size);
// Builds the error dialog's text and title for an error number and line; returns true when the
// number is in the critical band 300-313 (OK only, the process ends).
bool error_dialog_text(int32_t n, uint32_t line, char* text, int text_size, char* title,
                       int title_size);

int show_message_box(const char* text, const char* title, uint32_t flags);
// An "Alert" box with OK only. The program thread waits for the answer; on any other thread the
// box is shown without waiting and the caller carries on at once.
void alert(const char* text);
void alert_number(int64_t n);
