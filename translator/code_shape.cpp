// Reading generated C++ for the calls it makes. A call is an identifier (or a template name with
// its arguments) directly before an opening parenthesis; a parenthesis after an operator or
// another parenthesis only groups. Text inside string literals is read as code too, which can
// only find more calls than there are (and every literal is a kv_lit call anyway).
#include "translator/code_shape.h"

#include <cctype>
#include <cstring>
#include <string_view>

namespace {

// Helpers that make no temporary string and raise no error.
const char* const quiet[] = {"int16_t",  "int32_t",     "float",          "double",
                             "kv_bool",  "kv_true",     "kv_sgn",         "kv_int",
                             "kv_real",  "if",          "switch",         "while",
                             "sizeof",   "return",      "str_equal",      "str_not_equal",
                             "str_less", "str_greater", "str_less_equal", "str_greater_equal",
                             "kv_len",   "load",        "check_due"};
// Helpers that make no temporary string but may raise an error (overflow, division by zero,
// a subscript out of range, RETURN without GOSUB ...).
const char* const may_fail[] = {
    "kv_add",  "kv_sub",  "kv_mul",  "kv_div",     "kv_idiv",      "kv_mod",          "kv_neg",
    "kv_pow",  "kv_i16",  "kv_i32",  "kv_sng",     "kv_dbl",       "kv_cint",         "kv_clng",
    "kv_csng", "kv_abs",  "kv_fix",  "kv_sqr",     "kv_exp",       "kv_at",           "arr_int",
    "arr_lng", "arr_sng", "arr_dbl", "gosub_push", "gosub_return", "gosub_return_to", "on_select"};

// Helpers with a form that reports its failure through the statement's flag (`kv_f`), passed as
// their first argument.
const char* const reporting[] = {"kv_add",  "kv_sub",  "kv_mul",  "kv_div", "kv_neg",
                                 "kv_i16",  "kv_i32",  "kv_sng",  "kv_dbl", "kv_true",
                                 "arr_int", "arr_lng", "arr_sng", "arr_dbl"};

bool listed(std::string_view name, const char* const* list, size_t count) {
    for (size_t i = 0; i < count; i++)
        if (name == list[i]) return true;
    return false;
}

bool ident_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The name called by the parenthesis at open, or "" when the parenthesis only groups. A template
// argument list before it ("name<T>(") is skipped; one that does not balance names no call we
// know, which counts as an unknown call.
std::string_view callee(const std::string& text, size_t open, bool* unknown) {
    size_t end = open;
    if (end > 0 && text[end - 1] == '>') {
        int depth = 0;
        size_t i = end;
        while (i > 0) {
            char c = text[--i];
            if (c == '>') depth++;
            if (c == '<' && --depth == 0) break;
        }
        if (depth != 0) {
            *unknown = true;
            return {};
        }
        end = i;
    }
    size_t start = end;
    while (start > 0 && ident_char(text[start - 1]))
        start--;
    if (start == end) {
        if (end != open) *unknown = true;
        return {};
    }
    return std::string_view(text).substr(start, end - start);
}

// True when text calls something outside the lists given.
bool calls_other_than(const std::string& text, bool allow_failing, bool allow_reporting = false) {
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] != '(') continue;
        bool unknown = false;
        std::string_view name = callee(text, i, &unknown);
        if (unknown) return true;
        if (name.empty()) continue;
        if (std::isdigit(static_cast<unsigned char>(name[0]))) continue;
        if (listed(name, quiet, std::size(quiet))) continue;
        if (allow_failing && listed(name, may_fail, std::size(may_fail))) continue;
        if (allow_reporting && listed(name, reporting, std::size(reporting))) continue;
        return true;
    }
    return false;
}

} // namespace

bool may_make_temporaries(const std::string& text) {
    return calls_other_than(text, true);
}

bool may_raise_error(const std::string& text) {
    return calls_other_than(text, false);
}

bool reports_its_failures(const std::string& text) {
    return !calls_other_than(text, false, true);
}

std::string with_failure_flag(const std::string& text) {
    // The guards that keep a failed value from being stored read the flag instead.
    static const char* const guards[] = {
        "!check_due() || pending_error.load(std::memory_order_relaxed) == 0",
        "pending_error.load() == 0"};
    std::string out;
    out.reserve(text.size() + 64);
    for (size_t i = 0; i < text.size(); i++) {
        bool replaced = false;
        for (const char* g : guards) {
            size_t n = std::strlen(g);
            if (text.compare(i, n, g) == 0) {
                out += "!kv_f";
                i += n - 1;
                replaced = true;
                break;
            }
        }
        if (replaced) continue;
        out += text[i];
        if (text[i] != '(') continue;
        bool unknown = false;
        std::string_view name = callee(text, i, &unknown);
        if (!unknown && !name.empty() && listed(name, reporting, std::size(reporting)))
            out += "kv_f, ";
    }
    return out;
}
