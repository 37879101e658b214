// Variables in the low area and the references DRAW, PLAY, PEEK and CALL ABSOLUTE take of them.
//
// Numeric homes are carved downwards from the top of the low area beside the string descriptors
// (which never move), so an offset handed out stays the variable's for the program's life.
#include "runtime/language/varptr.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/graphics/draw_reference.h"

#include <cstring>

namespace {

uint8_t* low_home(uint32_t size) {
    // Aligned to the size, as the variables of the old systems were to their words.
    uint32_t top = low_area_top - size;
    top &= ~(size - 1);
    if (!low_area || top < low_area_used || top > low_area_top) {
        raise_error(critical_low_descriptor);
        return nullptr;
    }
    low_area_top = top;
    uint8_t* home = low_area + top;
    memset(home, 0, size);
    return home;
}

bool in_low_area(const void* p, uint32_t size) {
    const auto* b = static_cast<const uint8_t*>(p);
    return low_area && b >= low_area && b + size <= low_area + low_area_size;
}

rt_str* reference_text(uint8_t type, uint32_t offset) {
    rt_str* s = str_new(3, true);
    s->data[0] = type;
    s->data[1] = uint8_t(offset);
    s->data[2] = uint8_t(offset >> 8);
    return s;
}

} // namespace

int16_t* low_int_variable() {
    return reinterpret_cast<int16_t*>(low_home(2));
}
int32_t* low_lng_variable() {
    return reinterpret_cast<int32_t*>(low_home(4));
}
float* low_sng_variable() {
    return reinterpret_cast<float*>(low_home(4));
}
double* low_dbl_variable() {
    return reinterpret_cast<double*>(low_home(8));
}
rt_str* low_string_variable() {
    return str_new_low(0, false);
}

int32_t varptr_number(const void* variable) {
    if (pending_error.load() != 0) return 0;
    if (!in_low_area(variable, 1)) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    return int32_t(static_cast<const uint8_t*>(variable) - low_area);
}

int32_t varptr_string(const rt_str* s) {
    if (pending_error.load() != 0) return 0;
    if (!s || !s->low_desc) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    return s->low_desc_offset;
}

int32_t sadd_function(const rt_str* s) {
    if (pending_error.load() != 0) return 0;
    if (!s || !in_low_area(s->data, uint32_t(s->len > 0 ? s->len : 0))) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    return int32_t(s->data - low_area);
}

rt_str* varptr_text_number(uint8_t type, const void* variable) {
    const int32_t offset = varptr_number(variable);
    if (pending_error.load() != 0) return str_new(0, true);
    return reference_text(type, uint32_t(offset));
}

rt_str* varptr_text_string(const rt_str* s) {
    const int32_t offset = varptr_string(s);
    if (pending_error.load() != 0) return str_new(0, true);
    return reference_text(ref_string, uint32_t(offset));
}
