// The C library's LOG, EXP and pow behind BASIC's checks; FIX truncates toward zero.
//
// An argument that is an infinity or not a number (CVS and CVD make one from any bytes) is
// refused with error 5 before anything else: none of these functions hands such a value on.
#include "runtime/numbers/math_checks.h"

#include "runtime/core/errors.h"

#include <cmath>

namespace {

constexpr int32_t error_overflow = 6;
constexpr double exp_single_limit = 88.02969;
constexpr double exp_double_limit = 709.782712893;

bool error_pending() {
    return pending_error.load() != 0;
}

template <typename T> bool not_finite(T x) {
    return !std::isfinite(x);
}

double refuse(int32_t n) {
    raise_error(n);
    return 0;
}

} // namespace

double log_function(double x) {
    if (error_pending()) return 0;
    if (not_finite(x) || x <= 0) return refuse(error_illegal_function_call);
    return std::log(x);
}

double fix_function(double x) {
    if (error_pending()) return 0;
    if (not_finite(x)) return refuse(error_illegal_function_call);
    return x < 0 ? std::ceil(x) : std::floor(x);
}

long double fix_extended(long double x) {
    if (error_pending()) return 0;
    if (not_finite(x)) return refuse(error_illegal_function_call);
    return x < 0 ? std::ceil(x) : std::floor(x);
}

double exp_single(double x) {
    if (error_pending()) return 0;
    if (not_finite(x)) return refuse(error_illegal_function_call);
    if (x > exp_single_limit) return refuse(error_overflow);
    return std::exp(x);
}

double exp_double(long double x) {
    if (error_pending()) return 0;
    if (not_finite(x)) return refuse(error_illegal_function_call);
    if (x > exp_double_limit) return refuse(error_overflow);
    return std::exp(double(x));
}

double power(long double a, long double b) {
    if (error_pending()) return 0;
    if (not_finite(a) || not_finite(b)) return refuse(error_illegal_function_call);
    if (a < 0) {
        const double whole = double(b);
        if (whole != std::floor(whole)) return refuse(error_illegal_function_call);
    }
    const double x = double(a), y = double(b);
    const double r = std::pow(x, y);
    // The operands are finite as given (an extended one beyond the double range is finite too),
    // so an infinite result is an overflow.
    if (std::isinf(r)) return refuse(error_overflow);
    return r;
}
