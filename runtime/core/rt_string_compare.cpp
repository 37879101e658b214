// String comparisons. Truth values are BASIC's: -1 true, 0 false. Bytes compare as unsigned,
// case-sensitive and untrimmed; a string that is a prefix of another is the smaller. Nothing is
// consumed: temporaries stay registered for temp_release.
#include "runtime/core/rt_string.h"

#include <cstring>

static int32_t truth(bool b) {
    return b ? -1 : 0;
}

// Negative, zero or positive as a sorts before, with or after b.
static int order(const rt_str* a, const rt_str* b) {
    int32_t shorter = a->len < b->len ? a->len : b->len;
    if (shorter > 0) {
        int c = std::memcmp(a->data, b->data, size_t(shorter));
        if (c != 0) return c;
    }
    return a->len < b->len ? -1 : (a->len > b->len ? 1 : 0);
}

static bool same(const rt_str* a, const rt_str* b) {
    if (a->len != b->len) return false;
    return a->len == 0 || std::memcmp(a->data, b->data, size_t(a->len)) == 0;
}

int32_t str_equal(const rt_str* a, const rt_str* b) {
    return truth(same(a, b));
}
int32_t str_not_equal(const rt_str* a, const rt_str* b) {
    return truth(!same(a, b));
}
int32_t str_less(const rt_str* a, const rt_str* b) {
    return truth(order(a, b) < 0);
}
int32_t str_greater(const rt_str* a, const rt_str* b) {
    return truth(order(a, b) > 0);
}
int32_t str_less_equal(const rt_str* a, const rt_str* b) {
    return truth(order(a, b) <= 0);
}
int32_t str_greater_equal(const rt_str* a, const rt_str* b) {
    return truth(order(a, b) >= 0);
}
