// DATE$ and TIME$ from time() through localtime_r, which follows TZ and the system's zone.
#include "runtime/system/date_time.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"

#include <time.h>

namespace {

int64_t system_now_s() {
    return int64_t(time(nullptr));
}

// The local calendar time now; false (after error 5) when the clock or the conversion fails.
bool local_now(tm* out) {
    const int64_t now_s = date_time_now_s();
    const time_t t = time_t(now_s);
    // TZ may have been changed by ENVIRON since the last call.
    tzset();
    if (now_s == -1 || localtime_r(&t, out) == nullptr) {
        raise_error(error_illegal_function_call);
        return false;
    }
    return true;
}

void put_two_digits(uint8_t* at, int value) {
    at[0] = uint8_t('0' + value / 10 % 10);
    at[1] = uint8_t('0' + value % 10);
}

} // namespace

int64_t (*date_time_now_s)() = system_now_s;

void date_time_use_system_clock() {
    date_time_now_s = system_now_s;
}

rt_str* date_function() {
    tm now{};
    if (pending_error.load() != 0 || !local_now(&now)) return str_new(0, true);
    // tm_year counts from 1900 and may lie far outside four digits; keep the last four.
    const int64_t year = (int64_t(now.tm_year) + 1900) % 10000;
    const int year_digits = int(year < 0 ? year + 10000 : year);
    rt_str* s = str_new(10, true);
    put_two_digits(s->data, now.tm_mon + 1);
    s->data[2] = '-';
    put_two_digits(s->data + 3, now.tm_mday);
    s->data[5] = '-';
    put_two_digits(s->data + 6, year_digits / 100);
    put_two_digits(s->data + 8, year_digits % 100);
    return s;
}

rt_str* time_function() {
    tm now{};
    if (pending_error.load() != 0 || !local_now(&now)) return str_new(0, true);
    rt_str* s = str_new(8, true);
    put_two_digits(s->data, now.tm_hour);
    s->data[2] = ':';
    put_two_digits(s->data + 3, now.tm_min);
    s->data[5] = ':';
    // A leap second shows as 60, still two digits.
    put_two_digits(s->data + 6, now.tm_sec);
    return s;
}
