// Everything a translated program may call, in one header: a translated program includes this
// and nothing else from the runtime. The headers below are the public face of each subsystem;
// headers not listed (internal helpers, the window and renderer, the platform layer) are not
// meant for generated code.
//
// The shape of generated code (statement ids, the dispatch, GOSUB, error traps, events) is told
// in runtime/language/frame.h and the README's "Translated programs" section.
#pragma once

// Strings, errors, the frame.
#include "runtime/core/error_trap.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/language/frame.h"

// The language: arrays, arithmetic, GOSUB and procedures, error trapping, events, VARPTR.
#include "runtime/language/arithmetic.h"
#include "runtime/language/arrays.h"
#include "runtime/language/common_values.h"
#include "runtime/language/error_statements.h"
#include "runtime/language/event_statements.h"
#include "runtime/language/gosub.h"
#include "runtime/language/line_trace.h"
#include "runtime/language/program_restart.h"
#include "runtime/language/varptr.h"

// Screen, text, keyboard and mouse.
#include "runtime/display/mouse_position.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/input/key_events.h"
#include "runtime/input/mouse_ring.h"
#include "runtime/screen/clear.h"
#include "runtime/screen/colour_functions.h"
#include "runtime/screen/cp437.h"
#include "runtime/screen/image.h"
#include "runtime/screen/image_properties.h"
#include "runtime/screen/key_line.h"
#include "runtime/screen/line_input.h"
#include "runtime/screen/screen_readback.h"
#include "runtime/screen/text_output.h"

// Numbers.
#include "runtime/numbers/hex_oct.h"
#include "runtime/numbers/math_checks.h"
#include "runtime/numbers/number_text.h"
#include "runtime/numbers/packing.h"
#include "runtime/numbers/print_using.h"
#include "runtime/numbers/random.h"
#include "runtime/numbers/read_data.h"
#include "runtime/numbers/string_fill.h"

// Graphics.
#include "runtime/graphics/circle.h"
#include "runtime/graphics/draw.h"
#include "runtime/graphics/gfx_get_put.h"
#include "runtime/graphics/line_statement.h"
#include "runtime/graphics/paint.h"
#include "runtime/graphics/pixels.h"
#include "runtime/graphics/view_window.h"

// Sound.
#include "runtime/sound/sound_statements.h"

// Files.
#include "runtime/files/field_buffers.h"
#include "runtime/files/file_position.h"
#include "runtime/files/file_system.h"
#include "runtime/files/get_put.h"
#include "runtime/files/input_numbers.h"
#include "runtime/files/open_close.h"
#include "runtime/files/record_locks.h"
#include "runtime/files/text_files.h"

// Machine access and system services.
#include "runtime/machine/io_ports.h"
#include "runtime/machine/machine_calls.h"
#include "runtime/machine/memory_access.h"
#include "runtime/system/chain.h"
#include "runtime/system/clipboard.h"
#include "runtime/system/date_time.h"
#include "runtime/system/environment.h"
#include "runtime/system/shell.h"
#include "runtime/system/timing.h"

// Window statements, program end and the process entry.
#include "runtime/display/window_statements.h"
#include "runtime/process/program_end.h"
#include "runtime/process/startup.h"

// The helpers generated code calls by overload (arithmetic by type, PRINT and INPUT items, the
// devices' adapters).
#include "runtime/language/program_helpers.h"
