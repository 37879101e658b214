// PRINT USING items: the item's digit form (or text) goes through the template scan, and what
// the scan produced is appended to the result only when it succeeded.
#include "runtime/numbers/print_using.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/numbers/using_internal.h"

#include <cstdio>
#include <cstring>

namespace {

// "% .255E" of a double or an extended value: at most 1 + 1 + 1 + 255 + 1 + 1 + 4 characters.
constexpr size_t conversion_capacity = 300;

int32_t place(const rt_str* tmpl, int32_t position, const using_item& item, rt_str* result) {
    std::string out;
    int32_t error = 0;
    const uint8_t* t = tmpl && tmpl->data ? tmpl->data : nullptr;
    const int32_t len = t ? tmpl->len : 0;
    const int32_t next = using_scan(t, len, position, item, out, &error);
    if (error) {
        raise_error(error);
        return 0;
    }
    if (result && !out.empty()) {
        // The result may itself be a temporary, which concatenation would consume: the joined
        // text is built beside it and then assigned, so result stays the caller's string.
        const int64_t total = int64_t(result->len) + int64_t(out.size());
        if (total > INT32_MAX) {
            raise_error(error_out_of_string_space);
            return 0;
        }
        rt_str* joined = str_new(uint32_t(total), true);
        if (pending_error.load() != 0) return 0;
        // Placing joined may compact string space, so result's bytes are read afterwards.
        if (result->len > 0) std::memcpy(joined->data, result->data, size_t(result->len));
        std::memcpy(joined->data + result->len, out.data(), out.size());
        str_assign(result, joined);
    }
    return pending_error.load() != 0 ? 0 : next;
}

int32_t place_number(const rt_str* tmpl, int32_t position, const using_digits& d, rt_str* result) {
    using_item item{&d, nullptr, 0};
    return place(tmpl, position, item, result);
}

int32_t place_text(const rt_str* tmpl, int32_t position, const char* text, char letter,
                   rt_str* result) {
    using_digits d;
    if (!using_digits_of_text(text, letter, &d)) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    return place_number(tmpl, position, d, result);
}

bool error_pending() {
    return pending_error.load() != 0;
}

} // namespace

int32_t using_integer(const rt_str* tmpl, int32_t position, int64_t value, rt_str* result) {
    if (error_pending()) return 0;
    using_digits d;
    using_digits_of_int64(value, &d);
    return place_number(tmpl, position, d, result);
}

int32_t using_unsigned(const rt_str* tmpl, int32_t position, uint64_t value, rt_str* result) {
    if (error_pending()) return 0;
    using_digits d;
    using_digits_of_uint64(value, &d);
    return place_number(tmpl, position, d, result);
}

int32_t using_single(const rt_str* tmpl, int32_t position, float value, rt_str* result) {
    if (error_pending()) return 0;
    char text[conversion_capacity];
    std::snprintf(text, sizeof text, "% .255E", double(value));
    return place_text(tmpl, position, text, 'E', result);
}

int32_t using_double(const rt_str* tmpl, int32_t position, double value, rt_str* result) {
    if (error_pending()) return 0;
    char text[conversion_capacity];
    std::snprintf(text, sizeof text, "% .255E", value);
    return place_text(tmpl, position, text, 'D', result);
}

int32_t using_extended(const rt_str* tmpl, int32_t position, long double value, rt_str* result) {
    if (error_pending()) return 0;
    char text[conversion_capacity];
    std::snprintf(text, sizeof text, "% .255LE", value);
    return place_text(tmpl, position, text, 'F', result);
}

int32_t using_string(const rt_str* tmpl, int32_t position, const rt_str* text, rt_str* result) {
    if (error_pending()) return 0;
    using_item item{nullptr, text && text->data ? text->data : nullptr,
                    text && text->data ? text->len : 0};
    return place(tmpl, position, item, result);
}
