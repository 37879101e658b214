// Event statements: ON TIMER(n) GOSUB, TIMER ON / OFF / STOP, ON KEY(n) GOSUB, KEY(n) ON / OFF /
// STOP, device event traps, and SLEEP.
//
// A trap names its handler by the statement id of the GOSUB target in the module function; the
// statement check runs a due handler through run_event_gosub (gosub.h), which enters the module
// function there and comes back when the handler's RETURN runs. A trap that is STOPped keeps its
// event and runs it when switched ON again; OFF forgets it. Program thread only.
//
// How generated code uses it: ON TIMER(5) GOSUB 900 -> on_timer_gosub(5, id_of_900);
// TIMER ON -> timer_on(); ON KEY(3) GOSUB 100 -> on_key_gosub(3, id_of_100); KEY(3) STOP ->
// key_trap_stop(3); SLEEP -> sleep_statement(0, false); SLEEP 4 -> sleep_statement(4, true).
#pragma once

#include <cstdint>

// ON TIMER(seconds) GOSUB: seconds from 1 to 86400 (else error 5). handler_id 0 removes it.
void on_timer_gosub(double seconds, int32_t handler_id);
void timer_on();
void timer_off();
void timer_stop();

// ON KEY(n) GOSUB with n from 1 to 31 (else error 5): 1-10 F1-F10, 11-14 the cursor keys, 15-29
// the keys KEY n defines, 30 and 31 F11 and F12.
void on_key_gosub(int32_t n, int32_t handler_id);
// KEY(n) ON / OFF / STOP; n = 0 is every key at once.
void key_trap_on(int32_t n);
void key_trap_off(int32_t n);
void key_trap_stop(int32_t n);

// Device event traps: row 0-255 of device 1-256 (else error 5).
void on_device_gosub(int32_t device, int32_t row, int32_t handler_id);
void device_trap_on(int32_t device, int32_t row);
void device_trap_off(int32_t device, int32_t row);
void device_trap_stop(int32_t device, int32_t row);

// Every trap OFF and without a handler (RUN and CLEAR): ON TIMER, ON KEY, device rows, ON PLAY.
void event_traps_all_off();

// SLEEP [seconds]: waits the seconds (none, or 0 or less: without limit) and wakes early on a key
// press or when an event handler ran; events are served meanwhile.
void sleep_statement(double seconds, bool given);
