// The PRINT USING template scan. The mode is the item's kind until the item has been written,
// then done: literal text is appended on the way, the item goes into the first field of its
// kind, and the scan stops at the next field (its position is returned) or at the template's
// end (0). A scan that reaches the end before placing its item goes on from the beginning once;
// reaching the end again means the template has no field at all.
#include "runtime/numbers/using_internal.h"

namespace {

constexpr int32_t error_type_mismatch = 13;
constexpr int32_t error_illegal_call = 5;

enum class scan_mode { number, string, done };

void append_string_field(const using_item& item, int32_t width, std::string& out) {
    if (width == 0) {
        out.append(reinterpret_cast<const char*>(item.text), size_t(item.text_len));
        return;
    }
    const int32_t n = item.text_len < width ? item.text_len : width;
    out.append(reinterpret_cast<const char*>(item.text), size_t(n));
    out.append(size_t(width - n), ' ');
}

} // namespace

int32_t using_scan(const uint8_t* t, int32_t len, int32_t position, const using_item& item,
                   std::string& out, int32_t* error) {
    *error = 0;
    if (!t || len < 0) len = 0;
    if (position < 0 || position > len) position = 0;
    scan_mode mode = item.number ? scan_mode::number : scan_mode::string;
    bool from_start = position == 0;
    int32_t i = position;
    for (;;) {
        if (i >= len) {
            if (mode == scan_mode::done) return 0;
            if (from_start) {
                *error = error_illegal_call;
                return 0;
            }
            from_start = true;
            i = 0;
            continue;
        }
        using_field field;
        if (using_parse_numeric(t, len, i, &field)) {
            if (mode == scan_mode::done) return i;
            if (mode == scan_mode::string) {
                *error = error_type_mismatch;
                return 0;
            }
            using_format_number(field, *item.number, out);
            i = field.end;
            mode = scan_mode::done;
            continue;
        }
        int32_t width = 0, end = 0;
        if (using_parse_string(t, len, i, &width, &end)) {
            if (mode == scan_mode::done) return i;
            if (mode == scan_mode::number) {
                *error = error_type_mismatch;
                return 0;
            }
            append_string_field(item, width, out);
            i = end;
            mode = scan_mode::done;
            continue;
        }
        if (t[i] == '_' && i + 1 < len) {
            out += char(t[i + 1]);
            i += 2;
        } else {
            out += char(t[i]);
            i++;
        }
    }
}
