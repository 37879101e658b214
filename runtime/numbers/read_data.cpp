// READ: the DATA front end of the number reader, and READ of a string.
#include "runtime/numbers/read_data.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/numbers/number_scan.h"

#include <cstring>

namespace {

constexpr int32_t error_syntax = 2;
constexpr int32_t error_out_of_data = 4;
constexpr int32_t error_overflow = 6;

// Scans the item at *position up to "," (consumed) or the end. False after raising the error
// (the position is back at the item's start).
bool scan_item(const uint8_t* data, int32_t* position, int32_t length, scanned_number* n) {
    // While an error is pending this returns false without moving the position and without raising
    // a second error.
    if (pending_error.load() != 0) return false;
    const int32_t start = *position;
    // A position at or past length means every item has been read. For example, with length 5 and
    // position 5 this raises Out of DATA.
    if (!data || start < 0 || start >= length) {
        raise_error(error_out_of_data);
        return false;
    }
    scan_start(n);
    int32_t at = start;
    for (; at < length; at++) {
        const uint8_t c = data[at];
        if (c == ',') {
            // The comma is consumed, so the position lands on the next item's first byte. A last
            // item that runs to the end leaves the position at length, so the next READ reports
            // Out of DATA.
            at++;
            break;
        }
        const int32_t r = scan_char(n, c);
        if (r == scan_taken) continue;
        *position = start;
        raise_error(r == scan_overflow ? error_overflow : error_syntax);
        return false;
    }
    // Finishing happens only after every byte of the item has been taken.
    scan_finish(n);
    *position = at;
    return true;
}

// The integer and real readers call this when conversion fails after scan_item has already moved
// past the comma. It puts the position back at the item's start.
void overflow_back(int32_t* position, int32_t start) {
    *position = start;
    raise_error(error_overflow);
}

// READ into a 64-bit integer through one of the integer converters.
template <typename T>
T read_integer(const uint8_t* data, int32_t* position, int32_t length,
               bool (*convert)(const scanned_number*, T*)) {
    const int32_t start = *position;
    scanned_number n;
    // On failure scan_item has already raised its error, so only 0 is returned.
    if (!scan_item(data, position, length, &n)) return 0;
    T value;
    if (!convert(&n, &value)) {
        overflow_back(position, start);
        return 0;
    }
    return value;
}

} // namespace

double read_data_number(const uint8_t* data, int32_t* position, int32_t length, uint32_t type) {
    const int32_t start = *position;
    scanned_number n;
    if (!scan_item(data, position, length, &n)) return 0;
    double real, value;
    // Both the conversion to real and the fit to the target type can fail. Either failure counts
    // as overflow. The second step is also told whether the scanned base was not 10.
    if (!number_to_real(&n, &real) || !number_for_type(real, n.base != 10, type, &value)) {
        overflow_back(position, start);
        return 0;
    }
    return value;
}

int64_t read_data_int64(const uint8_t* data, int32_t* position, int32_t length) {
    return read_integer<int64_t>(data, position, length, number_to_int64);
}

uint64_t read_data_uint64(const uint8_t* data, int32_t* position, int32_t length) {
    return read_integer<uint64_t>(data, position, length, number_to_uint64);
}

void read_data_string(const uint8_t* data, int32_t* position, int32_t length, rt_str* variable) {
    // A null variable is ignored and raises no error.
    if (pending_error.load() != 0 || !variable) return;
    int32_t at = *position;
    // The variable is emptied before the error is raised, so it never keeps its old text.
    if (!data || at < 0 || at >= length) {
        str_assign(variable, empty_string);
        raise_error(error_out_of_data);
        return;
    }
    int32_t first = at, end = at;
    // For a quoted item the text is the bytes between the quotes, commas included. An unclosed
    // quote runs to the end of the DATA. For example, "a,b",c at 0 gives first 1, end 4 and at 5,
    // and the comma then moves the position to 6.
    if (data[at] == '"') {
        first = at + 1;
        end = first;
        while (end < length && data[end] != '"')
            end++;
        at = end < length ? end + 1 : end; // past the closing quote
        if (at < length && data[at] != ',') {
            str_assign(variable, empty_string);
            raise_error(error_out_of_data);
            return;
        }
    } else {
        // An unquoted item runs up to the next comma with its blanks kept; nothing is trimmed.
        while (end < length && data[end] != ',')
            end++;
        at = end;
    }
    if (at < length) at++; // the comma
    // An empty item ("" or two commas in a row) gives an empty string, and the copy is skipped for
    // zero length.
    rt_str* item = str_new(uint32_t(end - first), true);
    if (end > first) std::memcpy(item->data, data + first, size_t(end - first));
    str_assign(variable, item);
    *position = at;
}
