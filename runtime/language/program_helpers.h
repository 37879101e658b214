// The helpers translated programs call beside the runtime's operations: overloads by type of
// the arithmetic, conversions and numeric functions, string and PRINT helpers, the INPUT
// targets, and the small adapters of the graphics, sound, keyboard and machine statements. The
// translator writes the calls; these are their bodies, compiled once into the precompiled header
// rather than into every program.
//
// They keep the rules the runtime's operations keep: a failing step raises its error and yields
// 0 or a harmless element, nothing is written outside a variable, and everything returns at once
// while an error is pending where it has an effect. Program thread only. The names start with
// kv_, which no BASIC name can become.
#pragma once

#include "runtime/core/byte_order.h"
#include "runtime/core/error_trap.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/language/frame.h"
#include "runtime/language/arithmetic.h"
#include "runtime/language/arrays.h"
#include "runtime/language/error_statements.h"
#include "runtime/language/event_statements.h"
#include "runtime/language/gosub.h"
#include "runtime/language/varptr.h"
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
#include "runtime/numbers/hex_oct.h"
#include "runtime/numbers/math_checks.h"
#include "runtime/numbers/number_text.h"
#include "runtime/numbers/packing.h"
#include "runtime/numbers/print_using.h"
#include "runtime/numbers/random.h"
#include "runtime/numbers/read_data.h"
#include "runtime/numbers/string_fill.h"
#include "runtime/graphics/circle.h"
#include "runtime/graphics/draw.h"
#include "runtime/graphics/gfx_get_put.h"
#include "runtime/graphics/line_statement.h"
#include "runtime/graphics/paint.h"
#include "runtime/graphics/pixels.h"
#include "runtime/graphics/view_window.h"
#include "runtime/sound/sound_statements.h"
#include "runtime/files/field_buffers.h"
#include "runtime/files/file_position.h"
#include "runtime/files/file_system.h"
#include "runtime/files/get_put.h"
#include "runtime/files/input_numbers.h"
#include "runtime/files/open_close.h"
#include "runtime/files/record_locks.h"
#include "runtime/files/text_files.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/machine_calls.h"
#include "runtime/machine/memory_access.h"
#include "runtime/system/chain.h"
#include "runtime/system/clipboard.h"
#include "runtime/system/date_time.h"
#include "runtime/system/environment.h"
#include "runtime/system/shell.h"
#include "runtime/system/timing.h"
#include "runtime/display/window_statements.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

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
inline int16_t kv_cint(int16_t v) {
    return v;
}
inline int32_t kv_clng(int32_t v) {
    return v;
}
[[gnu::always_inline]] inline int16_t kv_bool(bool b) {
    return b ? int16_t(-1) : int16_t(0);
}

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
[[gnu::always_inline]] inline float kv_add(float a, float b) {
    return kv_sng(double(a) + double(b));
}
[[gnu::always_inline]] inline double kv_add(double a, double b) {
    return kv_dbl(a + b);
}
[[gnu::always_inline]] inline int16_t kv_sub(int16_t a, int16_t b) {
    int16_t r;
    return __builtin_sub_overflow(a, b, &r) ? kv_overflowed<int16_t>() : r;
}
[[gnu::always_inline]] inline int32_t kv_sub(int32_t a, int32_t b) {
    int32_t r;
    return __builtin_sub_overflow(a, b, &r) ? kv_overflowed<int32_t>() : r;
}
[[gnu::always_inline]] inline float kv_sub(float a, float b) {
    return kv_sng(double(a) - double(b));
}
[[gnu::always_inline]] inline double kv_sub(double a, double b) {
    return kv_dbl(a - b);
}
[[gnu::always_inline]] inline int16_t kv_mul(int16_t a, int16_t b) {
    int16_t r;
    return __builtin_mul_overflow(a, b, &r) ? kv_overflowed<int16_t>() : r;
}
[[gnu::always_inline]] inline int32_t kv_mul(int32_t a, int32_t b) {
    int32_t r;
    return __builtin_mul_overflow(a, b, &r) ? kv_overflowed<int32_t>() : r;
}
[[gnu::always_inline]] inline float kv_mul(float a, float b) {
    return kv_sng(double(a) * double(b));
}
[[gnu::always_inline]] inline double kv_mul(double a, double b) {
    return kv_dbl(a * b);
}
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
inline float kv_pow(float a, float b) {
    return kv_sng(power(a, b));
}
inline double kv_pow(double a, double b) {
    return kv_dbl(power(a, b));
}
[[gnu::always_inline]] inline int16_t kv_neg(int16_t a) {
    return kv_sub(int16_t(0), a);
}
[[gnu::always_inline]] inline int32_t kv_neg(int32_t a) {
    return kv_sub(int32_t(0), a);
}
inline float kv_neg(float a) {
    return -a;
}
inline double kv_neg(double a) {
    return -a;
}

inline int16_t kv_abs(int16_t a) {
    return kv_i16(a < 0 ? -int64_t(a) : a);
}
inline int32_t kv_abs(int32_t a) {
    return kv_i32(a < 0 ? -int64_t(a) : a);
}
inline float kv_abs(float a) {
    return std::fabs(a);
}
inline double kv_abs(double a) {
    return std::fabs(a);
}
// ---- the same operations reporting a failure to the statement ----
// A statement made only of arithmetic and numeric array elements carries a local flag
// (`bool kv_f`) that these forms set when they raise their error, besides raising it; the
// statement then jumps straight to its check. On the way without errors the flag is a constant
// the compiler folds away, so such a statement pays no test at its end.
[[gnu::always_inline]] inline bool kv_true(bool& failed, int64_t condition) {
    return condition != 0 || failed;
}
[[gnu::always_inline]] inline int16_t kv_i16(bool& failed, int64_t v) {
    if (v < -32768 || v > 32767) [[unlikely]] {
        failed = true;
        arith_overflow();
        return 0;
    }
    return int16_t(v);
}
[[gnu::always_inline]] inline int32_t kv_i32(bool& failed, int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) [[unlikely]] {
        failed = true;
        arith_overflow();
        return 0;
    }
    return int32_t(v);
}
[[gnu::always_inline]] inline float kv_sng(bool& failed, double v) {
    float f = float(v);
    if (std::isinf(f)) [[unlikely]] {
        failed = true;
        raise_error(6);
        return 0;
    }
    return f;
}
[[gnu::always_inline]] inline double kv_dbl(bool& failed, double v) {
    if (std::isinf(v)) [[unlikely]] {
        failed = true;
        raise_error(6);
        return 0;
    }
    return v;
}
template <class T> [[gnu::always_inline]] inline T kv_overflowed(bool& failed) {
    failed = true;
    return kv_overflowed<T>();
}
[[gnu::always_inline]] inline int16_t kv_add(bool& failed, int16_t a, int16_t b) {
    int16_t r;
    return __builtin_add_overflow(a, b, &r) ? kv_overflowed<int16_t>(failed) : r;
}
[[gnu::always_inline]] inline int32_t kv_add(bool& failed, int32_t a, int32_t b) {
    int32_t r;
    return __builtin_add_overflow(a, b, &r) ? kv_overflowed<int32_t>(failed) : r;
}
[[gnu::always_inline]] inline float kv_add(bool& failed, float a, float b) {
    return kv_sng(failed, double(a) + double(b));
}
[[gnu::always_inline]] inline double kv_add(bool& failed, double a, double b) {
    return kv_dbl(failed, a + b);
}
[[gnu::always_inline]] inline int16_t kv_sub(bool& failed, int16_t a, int16_t b) {
    int16_t r;
    return __builtin_sub_overflow(a, b, &r) ? kv_overflowed<int16_t>(failed) : r;
}
[[gnu::always_inline]] inline int32_t kv_sub(bool& failed, int32_t a, int32_t b) {
    int32_t r;
    return __builtin_sub_overflow(a, b, &r) ? kv_overflowed<int32_t>(failed) : r;
}
[[gnu::always_inline]] inline float kv_sub(bool& failed, float a, float b) {
    return kv_sng(failed, double(a) - double(b));
}
[[gnu::always_inline]] inline double kv_sub(bool& failed, double a, double b) {
    return kv_dbl(failed, a - b);
}
[[gnu::always_inline]] inline int16_t kv_mul(bool& failed, int16_t a, int16_t b) {
    int16_t r;
    return __builtin_mul_overflow(a, b, &r) ? kv_overflowed<int16_t>(failed) : r;
}
[[gnu::always_inline]] inline int32_t kv_mul(bool& failed, int32_t a, int32_t b) {
    int32_t r;
    return __builtin_mul_overflow(a, b, &r) ? kv_overflowed<int32_t>(failed) : r;
}
[[gnu::always_inline]] inline float kv_mul(bool& failed, float a, float b) {
    return kv_sng(failed, double(a) * double(b));
}
[[gnu::always_inline]] inline double kv_mul(bool& failed, double a, double b) {
    return kv_dbl(failed, a * b);
}
[[gnu::always_inline]] inline float kv_div(bool& failed, float a, float b) {
    if (b == 0) [[unlikely]] {
        failed = true;
        kv_division_by_zero();
        return 0;
    }
    return kv_sng(failed, double(a) / double(b));
}
[[gnu::always_inline]] inline double kv_div(bool& failed, double a, double b) {
    if (b == 0) [[unlikely]] {
        failed = true;
        kv_division_by_zero();
        return 0;
    }
    return kv_dbl(failed, a / b);
}
[[gnu::always_inline]] inline int16_t kv_neg(bool& failed, int16_t a) {
    return kv_sub(failed, int16_t(0), a);
}
[[gnu::always_inline]] inline int32_t kv_neg(bool& failed, int32_t a) {
    return kv_sub(failed, int32_t(0), a);
}
[[gnu::always_inline]] inline float kv_neg(bool&, float a) {
    return -a;
}
[[gnu::always_inline]] inline double kv_neg(bool&, double a) {
    return -a;
}

template <class T> inline int16_t kv_sgn(T a) {
    return a > 0 ? 1 : a < 0 ? -1 : 0;
}
inline int16_t kv_int(int16_t a) {
    return a;
}
inline int32_t kv_int(int32_t a) {
    return a;
}
inline float kv_int(float a) {
    return std::floor(a);
}
inline double kv_int(double a) {
    return std::floor(a);
}
inline int16_t kv_fix(int16_t a) {
    return a;
}
inline int32_t kv_fix(int32_t a) {
    return a;
}
inline float kv_fix(float a) {
    return float(fix_function(a));
}
inline double kv_fix(double a) {
    return fix_function(a);
}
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
inline float kv_exp(float a) {
    return float(exp_single(a));
}
inline double kv_exp(double a) {
    return exp_double(a);
}
inline float kv_real(float a) {
    return a;
}
inline double kv_real(double a) {
    return a;
}

// ---- strings ----
inline rt_str* kv_lit(const char* text, int32_t length) {
    return str_from_text(text, length);
}

// A string argument that names no variable (an expression, or a variable in parentheses): the
// procedure gets a string of its own, held for the whole call and freed with the caller's
// statement. A plain temporary is held as it is; anything else (a variable, a fixed-length
// string, a field's view) is copied first, so the procedure never writes into it.
inline rt_str* kv_str_arg(rt_str* s) {
    if (!s->temporary || s->fixed_length || s->external || s->in_low_area)
        s = str_assign(str_new(0, true), s);
    return str_hold(s);
}

// A fixed-length string passed to a STRING parameter by reference: the procedure works on a
// variable-length copy, which is written back into the n bytes, cut or padded with blanks, when
// the expression holding the call is over (this object is one of its temporaries).
struct kv_fixed_ref {
    uint8_t* bytes;
    int32_t n;
    rt_str* copy;
    kv_fixed_ref(uint8_t* b, int32_t length)
        : bytes(b), n(length),
          copy(str_hold(str_from_text(reinterpret_cast<const char*>(b), length))) {}
    ~kv_fixed_ref() {
        int32_t k = copy->len < n ? copy->len : n;
        if (k > 0) std::memmove(bytes, copy->data, size_t(k));
        if (n > k) std::memset(bytes + k, ' ', size_t(n - k));
    }
    kv_fixed_ref(const kv_fixed_ref&) = delete;
    kv_fixed_ref& operator=(const kv_fixed_ref&) = delete;
    rt_str* arg() const { return copy; }
};

// An array element passed by reference: the array's storage stays where it is until the
// expression holding the call ends (this object is one of its temporaries).
struct kv_pin {
    rt_array& array;
    explicit kv_pin(rt_array& a) : array(a) { array_pin(array); }
    ~kv_pin() { array_unpin(array); }
    kv_pin(const kv_pin&) = delete;
    kv_pin& operator=(const kv_pin&) = delete;
    template <class T> T* ptr(T* element) const { return element; }
};

// A call whose arguments must be taken left to right (one of them has side effects): they are
// gathered in a braced list, which C++ evaluates in order, then handed to the callee.
template <class F, class... A> inline decltype(auto) kv_call_in_order(F f, std::tuple<A...> args) {
    return std::apply(f, args);
}
inline rt_str* kv_str(int16_t v) {
    return str_of_int(v);
}
inline rt_str* kv_str(int32_t v) {
    return str_of_int(v);
}
inline rt_str* kv_str(float v) {
    return str_of_single(v);
}
inline rt_str* kv_str(double v) {
    return str_of_double(v);
}
inline rt_str* kv_hex(int16_t v) {
    return hex_string(uint16_t(v), 4);
}
inline rt_str* kv_hex(int32_t v) {
    return hex_string(uint32_t(v), 8);
}
inline rt_str* kv_hex(float v) {
    return hex_of_real(v);
}
inline rt_str* kv_hex(double v) {
    return hex_of_real(v);
}
inline rt_str* kv_oct(int16_t v) {
    return oct_string(uint16_t(v), 16);
}
inline rt_str* kv_oct(int32_t v) {
    return oct_string(uint32_t(v), 32);
}
inline rt_str* kv_oct(float v) {
    return oct_of_real(v);
}
inline rt_str* kv_oct(double v) {
    return oct_of_real(v);
}
inline int16_t kv_asc(const rt_str* s) {
    if (s->len == 0) {
        raise_error(5);
        return 0;
    }
    return s->data[0];
}
inline int32_t kv_len(const rt_str* s) {
    return s->len;
}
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
        // "&H1F", "&O17" and "&17" (octal): the digits of the base up to the first other byte,
        // as in a program's text; the prefix is always spelled out for the parser.
        std::vector<uint8_t> prefixed{'&', 'O'};
        size_t end = 1;
        bool hex = end < text.size() && (text[end] == 'H' || text[end] == 'h');
        if (hex) prefixed[1] = 'H';
        if (hex || (end < text.size() && (text[end] == 'O' || text[end] == 'o'))) end++;
        while (end < text.size() &&
               (hex ? std::isxdigit(text[end]) != 0 : text[end] >= '0' && text[end] <= '7'))
            prefixed.push_back(text[end++]);
        uint64_t value = 0;
        int32_t base = parse_prefixed_number(prefixed.data(), int32_t(prefixed.size()), &value);
        if (base == prefixed_invalid || base == prefixed_none || value > 0xFFFFFFFFu) return 0;
        if (value <= 0xFFFF) return double(int16_t(uint16_t(value)));
        return double(int32_t(uint32_t(value)));
    }
    std::string number;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += char(text[i++]);
    bool digits = false;
    while (i < text.size() && std::isdigit(text[i]))
        number += char(text[i++]), digits = true;
    if (i < text.size() && text[i] == '.') {
        number += '.';
        i++;
        while (i < text.size() && std::isdigit(text[i]))
            number += char(text[i++]), digits = true;
    }
    if (!digits) return 0;
    if (i < text.size() && (std::toupper(text[i]) == 'E' || std::toupper(text[i]) == 'D')) {
        std::string exponent = "E";
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += char(text[j++]);
        bool exponent_digits = false;
        while (j < text.size() && std::isdigit(text[j]))
            exponent += char(text[j++]), exponent_digits = true;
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
inline rt_str* kv_new_string() {
    return str_new(0, false);
}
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
    case 'O':
        return 4;
    case 'I':
        return 3;
    case 'A':
        return 5;
    case 'R':
        return 1;
    case 'B':
        return 2;
    default:
        raise_error(54);
        return 0;
    }
}
// The address of a value passed where a variable is expected: it lives to the end of the
// full expression that makes the call.
template <class T> inline T* kv_addr(T&& v) {
    return &v;
}

// ---- PRINT ----
inline void kv_print(rt_str* s) {
    print_item(s);
}
inline void kv_print(int16_t v) {
    print_item(v);
}
inline void kv_print(int32_t v) {
    print_item(v);
}
inline void kv_print(float v) {
    print_item(v);
}
inline void kv_print(double v) {
    print_item(v);
}
inline void kv_print_end() {
    print_end();
}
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

// ---- operands in order ----
// Two operands evaluated left to right, as the classic compilers did: the members of an
// aggregate's braced initialiser are initialised in order, each from its value at that point (a
// call's arguments, or a constructor taking references, would leave the order or the reads
// open), and the operation is then applied to the two values.
template <class A, class B> struct kv_pair {
    A l;
    B r;
};
template <class A, class B, class F> inline auto kv_ordered(kv_pair<A, B> p, F f) {
    return f(p.l, p.r);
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

// ---- records and GET/PUT of variables ----
// File bytes are little-endian whatever the machine: every value goes through store_le and
// load_le.
inline uint32_t kv_float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline float kv_bits_float(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline uint64_t kv_double_bits(double d) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    return u;
}
inline double kv_bits_double(uint64_t u) {
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
inline uint64_t kv_bits_of(int16_t v) {
    return uint16_t(v);
}
inline uint64_t kv_bits_of(int32_t v) {
    return uint32_t(v);
}
inline uint64_t kv_bits_of(float v) {
    return kv_float_bits(v);
}
inline uint64_t kv_bits_of(double v) {
    return kv_double_bits(v);
}
inline void kv_from_bits(int16_t& v, uint64_t b) {
    v = int16_t(b);
}
inline void kv_from_bits(int32_t& v, uint64_t b) {
    v = int32_t(b);
}
inline void kv_from_bits(float& v, uint64_t b) {
    v = kv_bits_float(uint32_t(b));
}
inline void kv_from_bits(double& v, uint64_t b) {
    v = kv_bits_double(b);
}
// GET and PUT of a number: its classic bytes, the variable untouched when the transfer fails.
template <class T> inline void kv_get_number(int32_t n, int64_t at, int32_t given, T& v) {
    uint8_t b[8] = {};
    get_variable(n, at, b, int64_t(sizeof(T)), given);
    if (pending_error.load() == 0) kv_from_bits(v, load_le(b, sizeof(T)));
}
template <class T> inline void kv_put_number(int32_t n, int64_t at, int32_t given, T v) {
    uint8_t b[8] = {};
    store_le(b, kv_bits_of(v), sizeof(T));
    put_variable(n, at, b, int64_t(sizeof(T)), given);
}
// GET and PUT of a record in its packed layout of size bytes; kv_pack and kv_unpack are written
// by the translator beside each record type (found by argument-dependent lookup).
template <class R>
inline void kv_get_record(int32_t n, int64_t at, int32_t given, R& r, int32_t size) {
    std::vector<uint8_t> b(static_cast<size_t>(size));
    get_variable(n, at, b.data(), size, given);
    if (pending_error.load() == 0) kv_unpack(r, b.data());
}
template <class R>
inline void kv_put_record(int32_t n, int64_t at, int32_t given, const R& r, int32_t size) {
    std::vector<uint8_t> b(static_cast<size_t>(size));
    kv_pack(r, b.data());
    put_variable(n, at, b.data(), size, given);
}

// LSET of one record from another, maybe of another type: the source's bytes in their file
// layout over the start of the target's; target bytes beyond the source's length stay.
template <class T, class S>
inline void kv_lset_record(T& target, int32_t target_size, const S& source, int32_t source_size) {
    if (pending_error.load() != 0) return;
    std::vector<uint8_t> t(static_cast<size_t>(target_size)), b(static_cast<size_t>(source_size));
    kv_pack(target, t.data());
    kv_pack(source, b.data());
    std::memcpy(t.data(), b.data(), size_t(source_size < target_size ? source_size : target_size));
    kv_unpack(target, t.data());
}

// VARSEG: every variable the program can address lives in the low area's segment.
inline int32_t kv_varseg() {
    return low_area_segment;
}

// Whole numbers of the runtime's other widths from a DOUBLE: rounded half to even, error 6 out
// of range.
inline int64_t kv_width_i64(double v) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) {
        raise_error(6);
        return 0;
    }
    return int64_t(std::nearbyint(v));
}
inline uint64_t kv_width_u64(double v) {
    if (!(v > -0.5 && v < 18446744073709551616.0)) {
        raise_error(6);
        return 0;
    }
    return uint64_t(std::nearbyint(v));
}
inline uint32_t kv_width_u32(double v) {
    if (!(v > -0.5 && v < 4294967295.5)) {
        raise_error(6);
        return 0;
    }
    return uint32_t(std::nearbyint(v));
}

// A colour written as a number: a 32-bit pattern, negative LONGs included.
inline uint32_t kv_colour(double v) {
    if (!(v > -2147483648.5 && v < 4294967295.5)) {
        raise_error(6);
        return 0;
    }
    return uint32_t(int64_t(std::nearbyint(v)));
}

// The bytes of a numeric array from one element (or the first) to its end: what graphics GET
// writes and PUT reads. A bad subscript is error 9 and gives no bytes.
struct kv_bytes {
    uint8_t* data = nullptr;
    size_t size = 0;
    size_t element = 0; // bytes of one element
};
// The bytes of an array from element k on (k < 0: error 9 was raised).
inline kv_bytes kv_block_at(rt_array& a, int64_t k) {
    int64_t available = 0;
    uint8_t* bytes = array_bytes_from(a, k, &available);
    if (!bytes) return {};
    return {bytes, size_t(available), size_t(a.element_size)};
}
// From the element the subscripts name, given as arguments or as one braced list; without
// subscripts, from the array's first element.
template <typename... S> inline kv_bytes kv_block(rt_array& a, S... subs) {
    int64_t k = 0;
    if constexpr (sizeof...(S) > 0) k = array_index(a, subs...);
    return kv_block_at(a, k);
}
inline kv_bytes kv_block(rt_array& a, std::initializer_list<int32_t> index) {
    return kv_block_at(a, index.size() > 0 ? array_index_slow(a, int(index.size()), index.begin())
                                           : 0);
}
inline void kv_gfx_get(float x1, float y1, float x2, float y2, kv_bytes b, uint32_t flags) {
    if (pending_error.load() != 0) return;
    if (!b.data) {
        raise_error(5);
        return;
    }
    gfx_get(x1, y1, x2, y2, b.data, b.size, 0, flags);
}
inline void kv_gfx_put(float x, float y, kv_bytes b, int32_t action, uint32_t flags) {
    if (pending_error.load() != 0) return;
    if (!b.data) {
        raise_error(5);
        return;
    }
    gfx_put(x, y, b.data, b.size, action, 0, flags);
}

// PALETTE attribute, colour: on the VGA modes (11 to 13) the colour is 65536 * blue + 256 * green
// + red with levels 0 to 63, elsewhere one of the 64 EGA colours. -1 leaves the attribute as it
// is; PALETTE alone puts the mode's own colours back. A 32-bit screen has no palette (error 5).
inline void kv_palette(int32_t attribute, int32_t colour, bool given) {
    if (pending_error.load() != 0) return;
    img_rec* rec = write_image();
    if (rec->compatible_mode == 32 || !rec->palette) {
        raise_error(5);
        return;
    }
    if (!given) {
        set_default_palette(rec);
        return;
    }
    int32_t mode = rec->compatible_mode;
    bool vga = mode == 11 || mode == 12 || mode == 13;
    int32_t attributes = mode == 13 ? 256 : mode == 11 || mode == 2 ? 2 : mode == 1 ? 4 : 16;
    if (attribute < 0 || attribute >= attributes) {
        raise_error(5);
        return;
    }
    if (colour == -1) return;
    uint32_t argb = 0;
    if (vga) {
        uint32_t r = uint32_t(colour) & 0xFF, g = uint32_t(colour) >> 8 & 0xFF,
                 b = uint32_t(colour) >> 16 & 0xFF;
        if (colour < 0 || (uint32_t(colour) >> 24) != 0 || r > 63 || g > 63 || b > 63) {
            raise_error(5);
            return;
        }
        auto level = [](uint32_t v) { return (v * 255 + 31) / 63; };
        argb = 0xFF000000u | level(r) << 16 | level(g) << 8 | level(b);
    } else {
        if (colour < 0 || colour > 63) {
            raise_error(5);
            return;
        }
        argb = ega_palette[colour];
    }
    set_palette_entry(attribute, argb, 0, 0);
}
// PALETTE USING array: one colour per attribute from the INTEGER or LONG elements.
inline void kv_palette_using(kv_bytes b) {
    if (pending_error.load() != 0) return;
    if (!b.data || (b.element != 2 && b.element != 4)) {
        raise_error(b.data ? 13 : 5);
        return;
    }
    img_rec* rec = write_image();
    int32_t mode = rec->compatible_mode;
    int32_t attributes = mode == 13 ? 256 : mode == 11 || mode == 2 ? 2 : mode == 1 ? 4 : 16;
    if (b.size / b.element < size_t(attributes)) {
        raise_error(5);
        return;
    }
    for (int32_t i = 0; i < attributes && pending_error.load() == 0; i++) {
        int32_t colour = 0;
        if (b.element == 2) {
            int16_t v;
            std::memcpy(&v, b.data + size_t(i) * 2, 2);
            colour = v;
        } else {
            std::memcpy(&colour, b.data + size_t(i) * 4, 4);
        }
        kv_palette(i, colour, true);
    }
}

// INPUT$(n): n characters from the keyboard, waited for without echo while events are served;
// INPUT$(n, #f): n bytes of file f.
inline rt_str* kv_input_chars(int32_t n, int32_t file, bool from_file) {
    if (pending_error.load() != 0) return str_new(0, true);
    if (n < 1 || n > 32767) {
        raise_error(5);
        return str_new(0, true);
    }
    std::string bytes;
    if (from_file) {
        int32_t index = text_input_index(file);
        if (index < 0) return str_new(0, true);
        while (int32_t(bytes.size()) < n) {
            int32_t c = read_file_char(index);
            if (c == file_char_error) return str_new(0, true);
            if (c == file_char_end) {
                raise_error(62);
                return str_new(0, true);
            }
            bytes += char(c);
        }
    } else {
        // An extended key is two bytes; what one INPUT$ leaves of it the next one takes first.
        static std::string held;
        bytes.swap(held);
        while (int32_t(bytes.size()) < n) {
            rt_str* key = read_inkey();
            if (pending_error.load() != 0) return str_new(0, true);
            if (key->len == 0) {
                delay_statement(0.005);
                if (stop_program.load() != 0) park_program_thread();
                continue;
            }
            bytes.append(reinterpret_cast<const char*>(key->data), size_t(key->len));
        }
        held = bytes.substr(size_t(n));
        bytes.resize(size_t(n));
    }
    // A temporary of its own: str_from_text would only point at these bytes.
    rt_str* result = str_new(uint32_t(bytes.size()), true);
    std::memcpy(result->data, bytes.data(), bytes.size());
    return result;
}
