// INPUT # of numbers over read_file_char, with the number reader's scanner and converters.
#include "runtime/files/input_numbers.h"

#include "runtime/core/errors.h"
#include "runtime/files/file_errors.h"
#include "runtime/files/text_files.h"
#include "runtime/numbers/number_scan.h"

namespace {

// Raised both when the scanner reports an overflow partway through a field and when a finished
// field cannot be converted to the target's type.
constexpr int32_t error_overflow = 6;

// Scans one number field; false after an error was raised.
bool scan_field(int32_t number, scanned_number* n) {
    // A negative number gives false with no error raised, so the callers return 0 and read
    // nothing.
    if (pending_error.load() != 0 || number < 0) return false;
    const int32_t index = text_input_index(number);
    if (index < 0) return false;
    int32_t ch = read_file_char(index);
    // Only blanks are skipped here; a tab before the number reaches the scanner as its first
    // character.
    while (ch == ' ')
        ch = read_file_char(index);
    if (ch == file_char_error) return false;
    if (ch == file_char_end) {
        raise_error(error_input_past_end);
        return false;
    }
    scan_start(n);
    // The character that made the scanner stop, or the reader's negative end or error code, is
    // handed to skip_field_end so the rest of the field is consumed.
    while (ch >= 0) {
        const int32_t r = scan_char(n, uint8_t(ch));
        if (r == scan_overflow) {
            skip_field_end(index, ch);
            raise_error(error_overflow);
            return false;
        }
        if (r == scan_stop) break;
        ch = read_file_char(index);
    }
    skip_field_end(index, ch);
    scan_finish(n);
    // A failure raised inside the skip or the finish turns into false here, so the callers convert
    // nothing.
    return pending_error.load() == 0;
}

} // namespace

double input_file_number(int32_t number, uint32_t type) {
    scanned_number n;
    if (!scan_field(number, &n)) return 0;
    double real = 0, value = 0;
    // `n.base != 10` tells the type conversion whether the number was written in a base other than
    // 10.
    if (!number_to_real(&n, &real) || !number_for_type(real, n.base != 10, type, &value)) {
        raise_error(error_overflow);
        return 0;
    }
    return value;
}

int64_t input_file_int64(int32_t number) {
    scanned_number n;
    if (!scan_field(number, &n)) return 0;
    int64_t value = 0;
    if (!number_to_int64(&n, &value)) {
        raise_error(error_overflow);
        return 0;
    }
    return value;
}

uint64_t input_file_uint64(int32_t number) {
    scanned_number n;
    if (!scan_field(number, &n)) return 0;
    uint64_t value = 0;
    if (!number_to_uint64(&n, &value)) {
        raise_error(error_overflow);
        return 0;
    }
    return value;
}
