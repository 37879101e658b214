// The table of built-in functions and statements. Entries of one name with different argument
// counts are adjacent; the kv_ helpers named here live in the prelude (runtime_interface.cpp).
#include "translator/builtins.h"

#include <cstring>

// Entries sharing a name differ in argument count or in where their strings go.
// find_builtin_function keeps the first entry that fits, so order matters among them. For
// STRING$(3, "*") the "ii" entry fails on its second argument and "is" is taken; for STRING$(3,
// 65) "ii" fits first. With real_result set, the generator converts an "n" argument to SINGLE, or
// to DOUBLE when it is DOUBLE, and %t follows that type. SIN of an INTEGER therefore expands to
// float(std::sin(...)) and gives SINGLE.
const builtin_function builtin_functions[] = {
    {"ABS", "n", vt::none, "kv_abs(%1)"},
    {"SGN", "n", vt::i16, "kv_sgn(%1)"},
    {"INT", "n", vt::none, "kv_int(%1)"},
    {"FIX", "n", vt::none, "kv_fix(%1)"},
    {"CINT", "d", vt::i16, "kv_cint(%1)"},
    {"CLNG", "d", vt::i32, "kv_clng(%1)"},
    {"CSNG", "d", vt::f32, "kv_csng(%1)"},
    {"CDBL", "d", vt::f64, "double(%1)"},
    {"SQR", "n", vt::f32, "kv_sqr(%1)", true},
    {"SIN", "n", vt::f32, "kv_real(%t(std::sin(%1)))", true},
    {"COS", "n", vt::f32, "kv_real(%t(std::cos(%1)))", true},
    {"TAN", "n", vt::f32, "kv_real(%t(std::tan(%1)))", true},
    {"ATN", "n", vt::f32, "%t(std::atan(%1))", true},
    {"LOG", "n", vt::f32, "%t(log_function(%1))", true},
    {"EXP", "n", vt::f32, "kv_exp(%1)", true},
    {"RND", "", vt::f32, "rnd_function(1.0f, 0)"},
    {"RND", "f", vt::f32, "rnd_function(%1, 1)"},
    {"VAL", "s", vt::f64, "kv_val(%1)"},
    {"STR$", "n", vt::str, "kv_str(%1)"},
    {"CHR$", "i", vt::str, "str_chr(%1)"},
    {"ASC", "s", vt::i16, "kv_asc(%1)"},
    {"LEN", "s", vt::i32, "kv_len(%1)"},
    {"LEFT$", "si", vt::str, "str_left(%1, %2)"},
    {"RIGHT$", "si", vt::str, "str_right(%1, %2)"},
    {"MID$", "si", vt::str, "str_mid(%1, %2, 0, false)"},
    {"MID$", "sii", vt::str, "str_mid(%1, %2, %3, true)"},
    {"INSTR", "ss", vt::i16, "int16_t(str_instr(1, %1, %2, false))"},
    {"INSTR", "iss", vt::i16, "int16_t(str_instr(%1, %2, %3, true))"},
    {"UCASE$", "s", vt::str, "str_ucase(%1)"},
    {"LCASE$", "s", vt::str, "str_lcase(%1)"},
    {"LTRIM$", "s", vt::str, "str_ltrim(%1)"},
    {"RTRIM$", "s", vt::str, "str_rtrim(%1)"},
    {"SPACE$", "i", vt::str, "spaces(%1)"},
    {"STRING$", "ii", vt::str, "repeat_char(%1, %2)"},
    {"STRING$", "is", vt::str, "kv_string_of(%1, %2)"},
    {"HEX$", "n", vt::str, "kv_hex(%1)"},
    {"OCT$", "n", vt::str, "kv_oct(%1)"},
    {"MKI$", "i", vt::str, "pack_word(uint32_t(uint16_t(kv_i16(%1))))"},
    {"MKL$", "i", vt::str, "pack_int32(%1)"},
    {"MKS$", "f", vt::str, "pack_single(%1)"},
    {"MKD$", "d", vt::str, "pack_double(%1)"},
    {"CVI", "s", vt::i16, "int16_t(unpack_word(%1))"},
    {"CVL", "s", vt::i32, "unpack_int32(%1)"},
    {"CVS", "s", vt::f32, "unpack_single(%1)"},
    {"CVD", "s", vt::f64, "unpack_double(%1)"},
    {"MKSMBF$", "f", vt::str, "pack_mbf_single(%1)"},
    {"CVSMBF", "s", vt::f32, "unpack_mbf_single(%1)"},
    {"MKDMBF$", "d", vt::str, "pack_mbf_double(%1)"},
    {"CVDMBF", "s", vt::f64, "unpack_mbf_double(%1)"},
    {"INKEY$", "", vt::str, "read_inkey()"},
    {"TIMER", "", vt::f32, "float(timer_seconds(0, false))"},
    {"DATE$", "", vt::str, "date_function()"},
    {"TIME$", "", vt::str, "time_function()"},
    {"ENVIRON$", "s", vt::str, "environ_by_name(%1)"},
    {"FREEFILE", "", vt::i16, "int16_t(freefile_function())"},
    {"EOF", "i", vt::i16, "int16_t(eof_function(%1))"},
    {"LOF", "i", vt::i32, "int32_t(lof_function(%1))"},
    {"LOC", "i", vt::i32, "int32_t(loc_function(%1))"},
    {"SEEK", "i", vt::i32, "int32_t(seek_function(%1))"},
    {"SCREEN", "ii", vt::i16, "int16_t(screen_function(%1, %2, 0, 3u))"},
    {"SCREEN", "iii", vt::i16, "int16_t(screen_function(%1, %2, %3, 7u))"},
    {"CSRLIN", "", vt::i16, "int16_t(csrlin_function())"},
    {"POS", "n", vt::i16, "int16_t(pos_function())"},
    {"ERR", "", vt::i16, "err_function()"},
    {"COMMAND$", "", vt::str, "str_assign(str_new(0, true), command_line)"},
    {"ENVIRON$", "i", vt::str, "environ_by_number(%1)"},
    {"INPUT$", "i", vt::str, "kv_input_chars(%1, 0, false)"},
    {"INPUT$", "ii", vt::str, "kv_input_chars(%1, %2, true)"},
    // Graphics.
    {"POINT", "i", vt::f64, "point_function(float(%1), 0, 0)"},
    {"POINT", "ff", vt::f64, "point_function(%1, %2, 1)"},
    {"PMAP", "fi", vt::f64, "pmap_function(%1, %2)"},
    // Sound.
    {"PLAY", "i", vt::i16, "kv_i16(play_function(%1))"},
    // Machine.
    {"PEEK", "i", vt::i16, "int16_t(peek_function(%1))"},
    {"INP", "i", vt::i16, "int16_t(port_in(%1))"},
    // System.
    {"SHELL", "s", vt::i32, "kv_clng(double(shell_function(%1)))"},
    {"TIMER", "d", vt::f64, "timer_seconds(%1, true)"},
    // Addresses of variables: the generator writes their calls itself.
    {"VARPTR", "", vt::i32, ""},
    {"VARPTR$", "", vt::str, ""},
    {"VARSEG", "", vt::i32, ""},
    {"SADD", "", vt::i32, ""},
    // Refused by name: the runtime has no operation behind them yet.
    {"FRE", "", vt::i32, ""},
    {"FILEATTR", "", vt::i32, ""},
    {"ERDEV", "", vt::i16, ""},
    {"ERDEV$", "", vt::str, ""},
    {"PEN", "", vt::i16, ""},
    {"STICK", "", vt::i16, ""},
    {"STRIG", "", vt::i16, ""},
    {"LPOS", "", vt::i16, ""},
    {"IOCTL$", "", vt::str, ""},
    // The runtime's operations without a classic keyword, by their own names. Only what is
    // listed here can be called; each takes and gives plain numbers or strings.
    // Numbers of other widths go in and come out as DOUBLE (range-checked, error 6).
    {"PACK_BYTE", "i", vt::str, "pack_byte(uint32_t(%1))"},
    {"PACK_UINT32", "d", vt::str, "pack_uint32(kv_width_u32(%1))"},
    {"PACK_INT64", "d", vt::str, "pack_int64(kv_width_i64(%1))"},
    {"PACK_UINT64", "d", vt::str, "pack_uint64(kv_width_u64(%1))"},
    {"PACK_EXTENDED", "d", vt::str, "pack_extended(%1)"},
    {"UNPACK_BYTE", "s", vt::i16, "int16_t(unpack_byte(%1))"},
    {"UNPACK_UINT32", "s", vt::f64, "double(unpack_uint32(%1))"},
    {"UNPACK_INT64", "s", vt::f64, "double(unpack_int64(%1))"},
    {"UNPACK_UINT64", "s", vt::f64, "double(unpack_uint64(%1))"},
    {"UNPACK_EXTENDED", "s", vt::f64, "kv_dbl(double(unpack_extended(%1)))"},
    {"STR_OF_UINT", "d", vt::str, "str_of_uint(kv_width_u32(%1))"},
    {"STR_OF_INT64", "d", vt::str, "str_of_int64(kv_width_i64(%1))"},
    {"STR_OF_UINT64", "d", vt::str, "str_of_uint64(kv_width_u64(%1))"},
    {"CREATE_IMAGE", "iii", vt::i32, "create_image(%1, %2, %3, 1)"},
    {"RGB_FUNCTION", "iii", vt::i32, "int32_t(rgb_function(%1, %2, %3, 0, 0))"},
    {"RGB_FUNCTION", "iiii", vt::i32, "int32_t(rgb_function(%1, %2, %3, %4, 1))"},
    {"RGBA_FUNCTION", "iiii", vt::i32, "int32_t(rgba_function(%1, %2, %3, %4, 0, 0))"},
    {"RGBA_FUNCTION", "iiiii", vt::i32, "int32_t(rgba_function(%1, %2, %3, %4, %5, 1))"},
    {"RED_FUNCTION", "u", vt::i32, "int32_t(red_function(%1, 0, 0))"},
    {"GREEN_FUNCTION", "u", vt::i32, "int32_t(green_function(%1, 0, 0))"},
    {"BLUE_FUNCTION", "u", vt::i32, "int32_t(blue_function(%1, 0, 0))"},
    {"ALPHA_FUNCTION", "u", vt::i32, "int32_t(alpha_function(%1, 0, 0))"},
    {"COPY_IMAGE", "i", vt::i32, "copy_image(%1, 0, 1u)"},
    {"WIDTH_FUNCTION", "", vt::i32, "width_function(0, 0)"},
    {"WIDTH_FUNCTION", "i", vt::i32, "width_function(%1, 1u)"},
    {"HEIGHT_FUNCTION", "", vt::i32, "height_function(0, 0)"},
    {"HEIGHT_FUNCTION", "i", vt::i32, "height_function(%1, 1u)"},
    {"WRITE_PAGE_HANDLE", "", vt::i32, "write_page_handle()"},
    {"READ_PAGE_HANDLE", "", vt::i32, "read_page_handle()"},
    {"DISPLAY_PAGE_HANDLE", "", vt::i32, "display_page_handle()"},
    {"MOUSE_INPUT", "", vt::i16, "kv_i16(mouse_input())"},
    {"MOUSE_BUTTON", "i", vt::i16, "kv_i16(mouse_button(%1))"},
    {"MOUSE_X", "", vt::f32, "mouse_x()"},
    {"MOUSE_Y", "", vt::f32, "mouse_y()"},
    {"MOUSE_WHEEL", "", vt::i32, "mouse_wheel()"},
    {"KEY_HIT", "", vt::i32, "key_hit()"},
    {"KEY_IS_DOWN", "i", vt::i16, "kv_i16(key_is_down(%1))"},
    {"CLIPBOARD_GET", "", vt::str, "clipboard_get()"},
    {"SHELL_FUNCTION_HIDDEN", "s", vt::i32, "kv_clng(double(shell_function_hidden(%1)))"},
    {"PALETTE_COLOUR_FUNCTION", "i", vt::i32, "int32_t(palette_colour_function(%1, 0, 0))"},
    {"PIXEL_SIZE_FUNCTION", "", vt::i32, "pixel_size_function(0, 0)"},
    {"FONT_FUNCTION", "", vt::i32, "font_function(0, 0)"},
    {"BLEND_FUNCTION", "", vt::i32, "blend_function(0, 0)"},
    {"RESIZE_HAPPENED", "", vt::i32, "resize_happened()"},
    {"RESIZE_WIDTH", "", vt::i32, "resize_width()"},
    {"RESIZE_HEIGHT", "", vt::i32, "resize_height()"},
    {"FULL_SCREEN_QUERY", "", vt::i32, "full_screen_query()"},
    {"WINDOW_X", "", vt::i32, "window_x()"},
    {"WINDOW_Y", "", vt::i32, "window_y()"},
    {"ERL", "", vt::i32, "erl_function()"},
    // Array bounds take an array name: the generator writes their calls itself.
    {"LBOUND", "", vt::i32, ""},
    {"UBOUND", "", vt::i32, ""},
};
// Computed from the array's size, so an entry added to the table above is searched without
// touching this count.
const int builtin_function_count = int(sizeof builtin_functions / sizeof builtin_functions[0]);

// optional_from counts the arguments that must be written. POKE's 2 requires both, and CIRCLE's 3
// requires the centre and radius. With 0, any of them may be left out, and the generator passes
// "0" or empty_string in their place. In %p, bit k is set when argument k+1 was written, so LOCATE
// 5, 10 passes 3u. Keyword entries without a form are found by find_builtin_statement, entries
// with a form by find_builtin_form, and kw::none entries by find_named_statement.
const builtin_statement builtin_statements[] = {
    {kw::CLS, "i", "cls_statement(%1, 0, %p)", 0},
    {kw::LOCATE, "iiiii", "locate_statement(%1, %2, %3, %4, %5, %p)", 0},
    {kw::COLOR, "iii", "color_statement(uint32_t(%1), uint32_t(%2), uint32_t(%3), %p)", 0},
    {kw::KILL, "s", "kill_statement(%1)", 1},
    {kw::CHDIR, "s", "chdir_statement(%1)", 1},
    {kw::MKDIR, "s", "mkdir_statement(%1)", 1},
    {kw::RMDIR, "s", "rmdir_statement(%1)", 1},
    {kw::FILES, "s", "files_statement(%1, %p)", 0},
    {kw::SCREEN, "iiiii", "screen_statement(%1, %2, %3, %4, %5, %p)", 0},
    {kw::WIDTH, "ii", "width_statement(0, %1, %2, %p)", 0},
    {kw::SLEEP, "d", "sleep_statement(%1, %p != 0)", 0},
    {kw::BEEP, "", "beep_statement()", 0},
    {kw::DRAW, "s", "draw_statement(%1)", 1},
    {kw::SHELL, "s", "shell_statement(%1, %p != 0)", 0},
    {kw::POKE, "ii", "poke_statement(%1, %2)", 2},
    {kw::RESET, "", "close_statement(0, 0)", 0},
    // Forms the parser builds.
    {kw::PSET, "ffu", "pset_statement(%1, %2, %3, %f)", 2, "PSET"},
    {kw::PRESET, "ffu", "preset_statement(%1, %2, %3, %f)", 2, "PRESET"},
    {kw::LINE, "ffffui", "line_statement(%1, %2, %3, %4, %5, %g, %6, %f)", 0, "LINE"},
    {kw::CIRCLE, "ddduddd", "circle_statement(%1, %2, %3, %4, %5, %6, %7, %f)", 3, "CIRCLE"},
    {kw::PAINT, "ffuuu", "paint_statement(%1, %2, %3, %4, %5, %f)", 2, "PAINT"},
    {kw::VIEW, "iiiiuu", "view_statement(%1, %2, %3, %4, %5, %6, %f)", 0, "VIEW"},
    {kw::VIEW, "ii", "view_print_statement(%1, %2, %f)", 0, "VIEW PRINT"},
    {kw::WINDOW, "ffff", "window_statement(%1, %2, %3, %4, %f)", 0, "WINDOW"},
    {kw::GET, "ffffa", "kv_gfx_get(%1, %2, %3, %4, %5, %f)", 5, "GET graphics"},
    {kw::PUT, "ffa", "kv_gfx_put(%1, %2, %3, %g, %f)", 3, "PUT graphics"},
    {kw::PALETTE, "ii", "kv_palette(%1, %2, %f != 0)", 0, "PALETTE"},
    {kw::PALETTE, "a", "kv_palette_using(%1)", 1, "PALETTE USING"},
    {kw::NAME, "ss", "name_statement(%1, %2)", 2, "NAME AS"},
    {kw::KEY, "is", "key_define_statement(%1, %2)", 2, "KEY"},
    {kw::KEY, "", "key_list_statement()", 0, "KEY LIST"},
    {kw::DEF, "i", "def_seg_statement(%1, %p != 0)", 0, "DEF SEG"},
    {kw::CALL, "i", "", 1, "CALL ABSOLUTE"},
    {kw::CALL, "irr", "call_interrupt(%1, %2, %3)", 3, "CALL INTERRUPT"},
    {kw::CALL, "irr", "call_interrupt_x(%1, %2, %3)", 3, "CALL INTERRUPTX"},
    // Statements written as names.
    {kw::none, "s", "play_statement(%1)", 1, "PLAY"},
    {kw::none, "dd", "sound_statement(%1, %2)", 2, "SOUND"},
    {kw::none, "ii", "port_out(%1, %2)", 2, "OUT"},
    {kw::none, "iii", "port_wait(%1, %2, %3, %p >= 4)", 2, "WAIT"},
    {kw::none, "ii", "copy_page(%1, %2)", 2, "PCOPY"},
    {kw::none, "s", "environ_statement(%1)", 1, "ENVIRON"},
    // The runtime's statements without a classic keyword, by their own names.
    {kw::none, "s", "set_window_title(%1)", 1, "SET_WINDOW_TITLE"},
    {kw::none, "i", "free_image(%1, 1u)", 1, "FREE_IMAGE"},
    {kw::none, "i", "set_write_page(%1)", 1, "SET_WRITE_PAGE"},
    {kw::none, "i", "set_read_page(%1)", 1, "SET_READ_PAGE"},
    {kw::none, "d", "delay_statement(%1)", 1, "DELAY_STATEMENT"},
    {kw::none, "d", "frame_limit(%1)", 1, "FRAME_LIMIT"},
    {kw::none, "s", "clipboard_set(%1)", 1, "CLIPBOARD_SET"},
    {kw::none, "iu", "set_palette_entry(%1, %2, 0, 0)", 2, "SET_PALETTE_ENTRY"},
    {kw::none, "ii", "copy_palette(%1, %2, 3u)", 2, "COPY_PALETTE"},
    {kw::none, "i", "set_font(%1, 0, 0)", 1, "SET_FONT"},
    {kw::none, "", "blend_statement(0, 0)", 0, "BLEND_STATEMENT"},
    {kw::none, "", "dont_blend_statement(0, 0)", 0, "DONT_BLEND_STATEMENT"},
    {kw::none, "iii", "move_window(%1, %2, %3)", 3, "MOVE_WINDOW"},
    {kw::none, "", "show_window()", 0, "SHOW_WINDOW"},
    {kw::none, "", "hide_window()", 0, "HIDE_WINDOW"},
    {kw::none, "ii", "set_resize(%1, %2)", 2, "SET_RESIZE"},
    {kw::none, "ii", "set_full_screen(%1, %2)", 2, "SET_FULL_SCREEN"},
    {kw::none, "id", "set_frame_rate(%1, %2)", 2, "SET_FRAME_RATE"},
};
// Bounds every loop over builtin_statements below.
const int builtin_statement_count = int(sizeof builtin_statements / sizeof builtin_statements[0]);

// Compares the exact text, suffix included, against the upper-case names of the table. "LEFT" does
// not match "LEFT$". Refused names and the ones the generator writes itself (VARPTR, LBOUND ...)
// count as built-in too.
bool is_builtin_function_name(const std::string& name) {
    for (int i = 0; i < builtin_function_count; i++)
        if (name == builtin_functions[i].name) return true;
    return false;
}

// Returns the first entry whose string positions match. Failing that, it returns the first entry
// with the right name and count, and the caller's conversions report the mismatch.
int find_builtin_function(const std::string& name, const std::vector<vt>& arg_types) {
    // The first entry of the right name and count, kept in case no entry matches the string
    // positions exactly.
    int fallback = -1;
    for (int i = 0; i < builtin_function_count; i++) {
        const builtin_function& f = builtin_functions[i];
        // strlen of the kinds is the entry's argument count. An entry with "" (RND, VARPTR, FRE
        // ...) only matches a call without arguments.
        if (name != f.name || std::strlen(f.args) != arg_types.size()) continue;
        bool fits = true;
        // Only string versus non-string is compared. The numeric kinds i, f, d, n and u accept any
        // non-string type, vt::none and records included, and conversion sorts them out later.
        // ENVIRON$(2) therefore skips the "s" entry and takes "i".
        for (size_t k = 0; k < arg_types.size(); k++)
            if ((f.args[k] == 's') != (arg_types[k] == vt::str)) fits = false;
        // The first exact fit wins even if a later entry of the same count would also fit.
        if (fits) return i;
        // For LEFT$(5, 3) no entry fits, so the "si" entry comes back and string_value on 5
        // reports Type mismatch.
        if (fallback < 0) fallback = i;
    }
    // -1 means no entry has that name with this many arguments, as with MID$ given four, or
    // FRE(0), whose entry takes none.
    return fallback;
}

// Entries with an empty template and no argument kinds mark refused names. The test ignores the
// call's own arguments, so FRE(0) is found as well. LBOUND and UBOUND have the same shape but are
// written by the generator, so they are excluded here. VARPTR, VARPTR$, VARSEG and SADD also pass
// the test, but the generator handles those names before it asks.
int refused_function(const std::string& name) {
    for (int i = 0; i < builtin_function_count; i++)
        if (name == builtin_functions[i].name && !*builtin_functions[i].cpp &&
            builtin_functions[i].args[0] == 0 && name != "LBOUND" && name != "UBOUND")
            return i;
    // Either the name has a template, so it is a real function or a mismatch, or it is not in the
    // table at all.
    return -1;
}

// Entries with a form are skipped, so a keyword whose entries all carry forms gives -1. Such
// keywords include VIEW, PALETTE, KEY, CALL and PSET, as does kw::none, every one of whose entries
// has a form.
int find_builtin_statement(kw key) {
    // Scans in table order and returns the first plain entry of the keyword.
    for (int i = 0; i < builtin_statement_count; i++)
        if (builtin_statements[i].key == key && !builtin_statements[i].form) return i;
    return -1;
}

// Matches the form's text, not its pointer, so a caller may pass its own copy of the name. Entries
// without a form are skipped before strcmp reads it.
int find_builtin_form(const char* form) {
    // The two VIEW entries are told apart here only by their forms, "VIEW" and "VIEW PRINT".
    for (int i = 0; i < builtin_statement_count; i++)
        if (builtin_statements[i].form && std::strcmp(builtin_statements[i].form, form) == 0)
            return i;
    return -1;
}

// Looks only at kw::none entries, whose forms all hold a name. A keyword-backed form such as
// "VIEW" or "PSET" is not found this way, even when the text matches.
int find_named_statement(const std::string& name) {
    // The comparison is exact, so callers pass the name upper-case, as in "SET_WINDOW_TITLE".
    for (int i = 0; i < builtin_statement_count; i++)
        if (builtin_statements[i].key == kw::none && name == builtin_statements[i].form) return i;
    // -1 for any name not written as a statement name in the table, keywords included.
    return -1;
}
