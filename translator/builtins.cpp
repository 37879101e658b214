// The table of built-in functions and statements. Entries of one name with different argument
// counts are adjacent; the kv_ helpers named here live in the prelude (runtime_interface.cpp).
#include "translator/builtins.h"

#include <cstring>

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
    {"ERL", "", vt::i32, "erl_function()"},
    // Array bounds take an array name: the generator writes their calls itself.
    {"LBOUND", "", vt::i32, ""},
    {"UBOUND", "", vt::i32, ""},
};
const int builtin_function_count = int(sizeof builtin_functions / sizeof builtin_functions[0]);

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
};
const int builtin_statement_count = int(sizeof builtin_statements / sizeof builtin_statements[0]);

bool is_builtin_function_name(const std::string& name) {
    for (int i = 0; i < builtin_function_count; i++)
        if (name == builtin_functions[i].name) return true;
    return false;
}

int find_builtin_function(const std::string& name, int arg_count, vt second_arg) {
    int fallback = -1;
    for (int i = 0; i < builtin_function_count; i++) {
        const builtin_function& f = builtin_functions[i];
        if (name != f.name || int(std::strlen(f.args)) != arg_count) continue;
        if (arg_count >= 2 && (f.args[1] == 's') != (second_arg == vt::str)) {
            if (fallback < 0) fallback = i;
            continue;
        }
        return i;
    }
    return fallback;
}

int find_builtin_statement(kw key) {
    for (int i = 0; i < builtin_statement_count; i++)
        if (builtin_statements[i].key == key) return i;
    return -1;
}
