// The prelude of generated programs. The helpers are small inline functions in an anonymous
// namespace, so a program that does not use one pays nothing for it. They keep the rules the
// runtime's operations keep: a failing step raises its error and yields 0 or a harmless element,
// nothing is written outside a variable, and everything returns at once while an error is pending
// where it has an effect.
#include "translator/runtime_interface.h"

namespace {

const char prelude_text[] = R"PRELUDE(#include "runtime/basic_runtime.h"
#include "runtime/core/run_state.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- the statement frame ----
// The helpers every statement uses are always inlined: a long module function soon reaches the
// compiler's growth limits, and a call for an add would keep the loop's variables in memory.
[[gnu::always_inline]] inline bool kv_true(int64_t condition) {
    return condition != 0 || pending_error.load() != 0;
}
// A procedure's statements release only the temporaries they made: the caller's statement may
// still hold some of its own below them.
struct kv_temp_scope {
    int32_t saved = program_temp_mark;
    kv_temp_scope() { program_temp_mark = temp_mark_now(); }
    ~kv_temp_scope() { program_temp_mark = saved; }
    kv_temp_scope(const kv_temp_scope&) = delete;
    kv_temp_scope& operator=(const kv_temp_scope&) = delete;
};

// ---- numbers ----
inline void kv_division_by_zero() {
    arith_divide_by_zero();
}
[[gnu::always_inline]] inline int16_t kv_i16(int64_t v) {
    if (v < -32768 || v > 32767) {
        arith_overflow();
        return 0;
    }
    return int16_t(v);
}
[[gnu::always_inline]] inline int32_t kv_i32(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) {
        arith_overflow();
        return 0;
    }
    return int32_t(v);
}
[[gnu::always_inline]] inline float kv_sng(double v) {
    float f = float(v);
    if (std::isinf(f)) {
        raise_error(6);
        return 0;
    }
    return f;
}
[[gnu::always_inline]] inline double kv_dbl(double v) {
    if (std::isinf(v)) {
        raise_error(6);
        return 0;
    }
    return v;
}
inline float kv_csng(double v) {
    return kv_sng(v);
}
// Rounding to an integer type: half to even, out of range is an overflow.
inline int16_t kv_cint(double v) {
    if (!(v > -32768.5 && v < 32767.5)) {
        raise_error(6);
        return 0;
    }
    return int16_t(std::nearbyint(v));
}
inline int32_t kv_clng(double v) {
    if (!(v > -2147483648.5 && v < 2147483647.5)) {
        raise_error(6);
        return 0;
    }
    return int32_t(std::nearbyint(v));
}
inline int16_t kv_cint(int16_t v) { return v; }
inline int32_t kv_clng(int32_t v) { return v; }
[[gnu::always_inline]] inline int16_t kv_bool(bool b) { return b ? int16_t(-1) : int16_t(0); }

// Integer + - * are the machine's operation and its overflow flag.
template <class T> [[gnu::always_inline]] inline T kv_overflowed() {
    arith_overflow();
    return 0;
}
[[gnu::always_inline]] inline int16_t kv_add(int16_t a, int16_t b) {
    int16_t r;
    return __builtin_add_overflow(a, b, &r) ? kv_overflowed<int16_t>() : r;
}
[[gnu::always_inline]] inline int32_t kv_add(int32_t a, int32_t b) {
    int32_t r;
    return __builtin_add_overflow(a, b, &r) ? kv_overflowed<int32_t>() : r;
}
[[gnu::always_inline]] inline float kv_add(float a, float b) { return kv_sng(double(a) + double(b)); }
[[gnu::always_inline]] inline double kv_add(double a, double b) { return kv_dbl(a + b); }
[[gnu::always_inline]] inline int16_t kv_sub(int16_t a, int16_t b) {
    int16_t r;
    return __builtin_sub_overflow(a, b, &r) ? kv_overflowed<int16_t>() : r;
}
[[gnu::always_inline]] inline int32_t kv_sub(int32_t a, int32_t b) {
    int32_t r;
    return __builtin_sub_overflow(a, b, &r) ? kv_overflowed<int32_t>() : r;
}
[[gnu::always_inline]] inline float kv_sub(float a, float b) { return kv_sng(double(a) - double(b)); }
[[gnu::always_inline]] inline double kv_sub(double a, double b) { return kv_dbl(a - b); }
[[gnu::always_inline]] inline int16_t kv_mul(int16_t a, int16_t b) {
    int16_t r;
    return __builtin_mul_overflow(a, b, &r) ? kv_overflowed<int16_t>() : r;
}
[[gnu::always_inline]] inline int32_t kv_mul(int32_t a, int32_t b) {
    int32_t r;
    return __builtin_mul_overflow(a, b, &r) ? kv_overflowed<int32_t>() : r;
}
[[gnu::always_inline]] inline float kv_mul(float a, float b) { return kv_sng(double(a) * double(b)); }
[[gnu::always_inline]] inline double kv_mul(double a, double b) { return kv_dbl(a * b); }
inline float kv_div(float a, float b) {
    if (b == 0) {
        kv_division_by_zero();
        return 0;
    }
    return kv_sng(double(a) / double(b));
}
inline double kv_div(double a, double b) {
    if (b == 0) {
        kv_division_by_zero();
        return 0;
    }
    return kv_dbl(a / b);
}
inline int16_t kv_idiv(int16_t a, int16_t b) {
    if (b == 0) {
        kv_division_by_zero();
        return 0;
    }
    return kv_i16(int64_t(a) / b);
}
inline int32_t kv_idiv(int32_t a, int32_t b) {
    if (b == 0) {
        kv_division_by_zero();
        return 0;
    }
    return kv_i32(int64_t(a) / b);
}
inline int16_t kv_mod(int16_t a, int16_t b) {
    if (b == 0) {
        kv_division_by_zero();
        return 0;
    }
    return int16_t(int64_t(a) % b);
}
inline int32_t kv_mod(int32_t a, int32_t b) {
    if (b == 0) {
        kv_division_by_zero();
        return 0;
    }
    return int32_t(int64_t(a) % b);
}
inline float kv_pow(float a, float b) { return kv_sng(power(a, b)); }
inline double kv_pow(double a, double b) { return kv_dbl(power(a, b)); }
[[gnu::always_inline]] inline int16_t kv_neg(int16_t a) { return kv_sub(int16_t(0), a); }
[[gnu::always_inline]] inline int32_t kv_neg(int32_t a) { return kv_sub(int32_t(0), a); }
inline float kv_neg(float a) { return -a; }
inline double kv_neg(double a) { return -a; }

inline int16_t kv_abs(int16_t a) { return kv_i16(a < 0 ? -int64_t(a) : a); }
inline int32_t kv_abs(int32_t a) { return kv_i32(a < 0 ? -int64_t(a) : a); }
inline float kv_abs(float a) { return std::fabs(a); }
inline double kv_abs(double a) { return std::fabs(a); }
template <class T> inline int16_t kv_sgn(T a) { return a > 0 ? 1 : a < 0 ? -1 : 0; }
inline int16_t kv_int(int16_t a) { return a; }
inline int32_t kv_int(int32_t a) { return a; }
inline float kv_int(float a) { return std::floor(a); }
inline double kv_int(double a) { return std::floor(a); }
inline int16_t kv_fix(int16_t a) { return a; }
inline int32_t kv_fix(int32_t a) { return a; }
inline float kv_fix(float a) { return float(fix_function(a)); }
inline double kv_fix(double a) { return fix_function(a); }
inline float kv_sqr(float a) {
    if (a < 0) {
        raise_error(5);
        return 0;
    }
    return std::sqrt(a);
}
inline double kv_sqr(double a) {
    if (a < 0) {
        raise_error(5);
        return 0;
    }
    return std::sqrt(a);
}
inline float kv_exp(float a) { return float(exp_single(a)); }
inline double kv_exp(double a) { return exp_double(a); }
inline float kv_real(float a) { return a; }
inline double kv_real(double a) { return a; }

// ---- strings ----
inline rt_str* kv_lit(const char* text, int32_t length) {
    return str_from_text(text, length);
}
inline rt_str* kv_str(int16_t v) { return str_of_int(v); }
inline rt_str* kv_str(int32_t v) { return str_of_int(v); }
inline rt_str* kv_str(float v) { return str_of_single(v); }
inline rt_str* kv_str(double v) { return str_of_double(v); }
inline rt_str* kv_hex(int16_t v) { return hex_string(uint16_t(v), 4); }
inline rt_str* kv_hex(int32_t v) { return hex_string(uint32_t(v), 8); }
inline rt_str* kv_hex(float v) { return hex_of_real(v); }
inline rt_str* kv_hex(double v) { return hex_of_real(v); }
inline rt_str* kv_oct(int16_t v) { return oct_string(uint16_t(v), 16); }
inline rt_str* kv_oct(int32_t v) { return oct_string(uint32_t(v), 32); }
inline rt_str* kv_oct(float v) { return oct_of_real(v); }
inline rt_str* kv_oct(double v) { return oct_of_real(v); }
inline int16_t kv_asc(const rt_str* s) {
    if (s->len == 0) {
        raise_error(5);
        return 0;
    }
    return s->data[0];
}
inline int32_t kv_len(const rt_str* s) { return s->len; }
inline rt_str* kv_string_of(int32_t count, const rt_str* s) {
    if (s->len == 0) {
        raise_error(5);
        return str_new(0, true);
    }
    return repeat_char(count, s->data[0]);
}
// VAL: blanks anywhere are skipped; the number ends at the first character that does not fit.
inline double kv_val(const rt_str* s) {
    std::vector<uint8_t> text;
    for (int32_t i = 0; i < s->len; i++) {
        uint8_t c = s->data[i];
        if (c != ' ' && c != '\t' && c != '\n') text.push_back(c);
    }
    if (!text.empty() && text[0] == '&') {
        size_t end = 1;
        while (end < text.size() && std::isalnum(text[end])) end++;
        uint64_t value = 0;
        int32_t base = parse_prefixed_number(text.data() + 1, int32_t(end - 1), &value);
        if (base == prefixed_invalid || base == prefixed_none) return 0;
        if (value <= 0xFFFF) return double(int16_t(uint16_t(value)));
        return double(int32_t(uint32_t(value)));
    }
    std::string number;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += char(text[i++]);
    bool digits = false;
    while (i < text.size() && std::isdigit(text[i])) number += char(text[i++]), digits = true;
    if (i < text.size() && text[i] == '.') {
        number += '.';
        i++;
        while (i < text.size() && std::isdigit(text[i])) number += char(text[i++]), digits = true;
    }
    if (!digits) return 0;
    if (i < text.size() && (std::toupper(text[i]) == 'E' || std::toupper(text[i]) == 'D')) {
        std::string exponent = "E";
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += char(text[j++]);
        bool exponent_digits = false;
        while (j < text.size() && std::isdigit(text[j])) exponent += char(text[j++]), exponent_digits = true;
        if (exponent_digits) number += exponent;
    }
    double v = std::strtod(number.c_str(), nullptr);
    return kv_dbl(v);
}
inline void kv_swap(rt_str* a, rt_str* b) {
    if (pending_error.load() != 0) return;
    rt_str* held = str_assign(str_new(0, false), a);
    str_assign(a, b);
    str_assign(b, held);
    str_free(held);
}
template <class T> inline void kv_swap(T& a, T& b) {
    if (pending_error.load() == 0) std::swap(a, b);
}
inline rt_str* kv_new_string() { return str_new(0, false); }
// WRITE's form of an item: a string in quotes, a number without its blanks.
inline rt_str* kv_write_item(rt_str* s) {
    return str_concat(str_concat(kv_lit("\"", 1), s), kv_lit("\"", 1));
}
template <class T> inline rt_str* kv_write_item(T v) {
    rt_str* text = kv_str(v);
    return text->len > 0 && text->data[0] == ' ' ? str_mid(text, 2, 0, false) : text;
}
// The old OPEN's mode letter.
inline int32_t kv_open_mode(const rt_str* mode) {
    int c = mode->len > 0 ? std::toupper(mode->data[0]) : 0;
    switch (c) {
    case 'O': return 4;
    case 'I': return 3;
    case 'A': return 5;
    case 'R': return 1;
    case 'B': return 2;
    default: raise_error(54); return 0;
    }
}
// The address of a value passed where a variable is expected: it lives to the end of the
// full expression that makes the call.
template <class T> inline T* kv_addr(T&& v) { return &v; }

// ---- PRINT ----
inline void kv_print(rt_str* s) { print_item(s); }
inline void kv_print(int16_t v) { print_item(v); }
inline void kv_print(int32_t v) { print_item(v); }
inline void kv_print(float v) { print_item(v); }
inline void kv_print(double v) { print_item(v); }
inline void kv_print_end() { print_end(); }
inline void kv_spc(int32_t n) {
    if (n < 0) n = 0;
    print_string(spaces(n), 0);
}
inline void kv_tab(int32_t n) {
    if (pending_error.load() != 0) return;
    int32_t width = 80;
    if (n < 1) n = 1;
    if (n > width) n = (n - 1) % width + 1;
    int32_t at = pos_function();
    if (at > n) {
        text_newline();
        at = 1;
    }
    if (n > at) print_string(spaces(n - at), 0);
}

// ---- INPUT ----
inline void kv_input_target(int32_t k, uint32_t type, void* variable) {
    input_types[k] = type;
    input_vars[k] = variable;
}
inline void kv_input(int32_t count, int32_t end_line) {
    input_statement(count, end_line);
    if (stop_program.load() != 0) park_program_thread();
}

// ---- arrays ----
// Elements lie with the first subscript varying fastest, as the old compilers laid them out.
template <class T> struct kv_array {
    std::vector<T> data;
    int32_t dims = 0;
    int32_t lower[8] = {};
    int32_t upper[8] = {};
    T scratch{};
    bool is_static = false;
};
constexpr int64_t kv_array_limit = int64_t(1) << 28;
template <class T> inline void kv_release(kv_array<T>&) {}
inline void kv_release(kv_array<rt_str*>& a) {
    for (rt_str* s : a.data) str_free(s);
}
template <class T> inline void kv_fill(kv_array<T>& a, int64_t count) { a.data.assign(size_t(count), T{}); }
inline void kv_fill(kv_array<rt_str*>& a, int64_t count) {
    a.data.assign(size_t(count), nullptr);
    for (auto& s : a.data) s = str_new(0, false);
}
template <class T>
inline void kv_dim(kv_array<T>& a, bool redim, std::initializer_list<int32_t> bounds) {
    if (pending_error.load() != 0) return;
    if (a.dims != 0 && !redim) {
        raise_error(10);
        return;
    }
    int64_t count = 1;
    int32_t d = 0;
    for (auto it = bounds.begin(); it != bounds.end(); it += 2, d++) {
        if (it[1] < it[0]) {
            raise_error(9);
            return;
        }
        count *= int64_t(it[1]) - it[0] + 1;
        if (count > kv_array_limit) {
            raise_error(7);
            return;
        }
    }
    kv_release(a);
    d = 0;
    for (auto it = bounds.begin(); it != bounds.end(); it += 2, d++) {
        a.lower[d] = it[0];
        a.upper[d] = it[1];
    }
    a.dims = d;
    kv_fill(a, count);
}
template <class T> inline void kv_erase(kv_array<T>& a) {
    if (pending_error.load() != 0) return;
    if (a.is_static) {
        int64_t count = int64_t(a.data.size());
        kv_release(a);
        kv_fill(a, count);
        return;
    }
    kv_release(a);
    a.data.clear();
    a.dims = 0;
}
template <class T> inline T& kv_at(kv_array<T>& a, std::initializer_list<int32_t> index) {
    if (int32_t(index.size()) != a.dims) {
        raise_error(9);
        return a.scratch;
    }
    int64_t offset = 0, stride = 1;
    int32_t d = 0;
    for (int32_t i : index) {
        if (i < a.lower[d] || i > a.upper[d]) {
            raise_error(9);
            return a.scratch;
        }
        offset += (int64_t(i) - a.lower[d]) * stride;
        stride *= int64_t(a.upper[d]) - a.lower[d] + 1;
        d++;
    }
    return a.data[size_t(offset)];
}
template <class T> inline int32_t kv_bound(const kv_array<T>& a, int32_t dim, bool upper) {
    if (dim < 1 || dim > a.dims) {
        raise_error(9);
        return 0;
    }
    return upper ? a.upper[dim - 1] : a.lower[dim - 1];
}

} // namespace
)PRELUDE";

} // namespace

std::string runtime_prelude() {
    return prelude_text;
}
