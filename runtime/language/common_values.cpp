// Giving and taking COMMON values (see common_values.h). Numbers travel as the bits of their own
// width, strings as their bytes, records as their packed bytes, arrays with their bounds and
// their elements in storage order.
#include "runtime/language/common_values.h"

#include "runtime/core/byte_order.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/language/arrays.h"

#include <cstdlib>
#include <cstring>

namespace {

// Byte width of a numeric kind: 2 for common_integer, 8 for common_double, and 4 for every other
// kind passed in.
size_t number_width(uint8_t kind) {
    return kind == common_integer ? 2 : kind == common_double ? 8 : 4;
}

// Reads the variable's raw bits through memcpy into an unsigned of the same width, so nothing is
// assumed about the variable's alignment; any width other than 2 or 4 is read as 8 bytes.
uint64_t bits_at(const void* at, size_t width) {
    uint16_t b2 = 0;
    uint32_t b4 = 0;
    uint64_t b8 = 0;
    if (width == 2) return (std::memcpy(&b2, at, 2), b2);
    if (width == 4) return (std::memcpy(&b4, at, 4), b4);
    std::memcpy(&b8, at, 8);
    return b8;
}

// The reverse of bits_at: only the low width bytes of bits are stored, e.g. width 2 with bits
// 0x00010005 writes 0x0005.
void set_bits_at(void* at, size_t width, uint64_t bits) {
    const uint16_t b2 = uint16_t(bits);
    const uint32_t b4 = uint32_t(bits);
    if (width == 2)
        std::memcpy(at, &b2, 2);
    else if (width == 4)
        std::memcpy(at, &b4, 4);
    else
        std::memcpy(at, &bits, 8);
}

// A null string and one of length 0 or less both go out as the length word 0 with no bytes, so the
// taker sees an empty string either way.
void put_text(common_writer& w, const rt_str* s) {
    const uint32_t length = s && s->len > 0 ? uint32_t(s->len) : 0;
    common_put_word(w, length);
    if (length) common_put_bytes(w, s->data, length);
}

// Layout: element kind byte, element size word (nonzero only for fixed strings and records),
// dimension count byte, a lower and an upper bound word per dimension, then the elements in
// storage order.
void put_array(common_writer& w, const common_item& item) {
    const rt_array& a = *static_cast<const rt_array*>(item.variable);
    const bool sized = item.element == common_fixed || item.element == common_record;
    common_put_byte(w, item.element);
    common_put_word(w, sized ? uint32_t(item.size) : 0);
    // An array without elements goes out with 0 dimensions and nothing after it, which the taker
    // treats as leaving its own array unchanged.
    const int dims = a.count > 0 ? a.dims : 0;
    common_put_byte(w, uint8_t(dims));
    for (int k = 0; k < dims; k++) {
        common_put_word(w, uint32_t(a.lower[k]));
        common_put_word(w, uint32_t(a.upper[k]));
    }
    if (dims == 0) return;
    // One scratch buffer of the packed record size serves every element and is freed after the
    // loop; if it cannot be had, the writer is marked failed and giving stops.
    uint8_t* packed = nullptr;
    if (item.element == common_record) {
        packed = static_cast<uint8_t*>(std::calloc(size_t(item.size), 1));
        if (!packed) {
            w.failed = true;
            return;
        }
    }
    // Stops as soon as the writer has failed, so no further elements are written.
    for (int64_t k = 0; k < a.count && !w.failed; k++) {
        const uint8_t* element = a.data + k * a.element_size;
        switch (item.element) {
        case common_string:
            // A string element's slot holds an rt_str pointer; the pointer is read from the slot
            // and its text written as put_text does.
            put_text(w, *reinterpret_cast<rt_str* const*>(element));
            break;
        case common_fixed:
            common_put_bytes(w, element, size_t(item.size));
            break;
        case common_record:
            // pack writes the record's packed form into the scratch buffer, which then goes out as
            // exactly item.size bytes.
            item.pack(element, packed);
            common_put_bytes(w, packed, size_t(item.size));
            break;
        default: {
            const size_t width = number_width(item.element);
            common_put_bits(w, bits_at(element, width), width);
            break;
        }
        }
    }
    std::free(packed);
}

// Every item starts with its kind byte so the taker can check the kind before reading the rest,
// and common_item_done follows each item.
void put_item(common_writer& w, const common_item& item) {
    common_put_byte(w, item.kind);
    switch (item.kind) {
    case common_string:
        put_text(w, *static_cast<rt_str* const*>(item.variable));
        break;
    case common_fixed: {
        const rt_str* s = *static_cast<rt_str* const*>(item.variable);
        // A fixed string always sends item.size bytes of its data after the length word.
        common_put_word(w, uint32_t(item.size));
        common_put_bytes(w, s->data, size_t(item.size));
        break;
    }
    case common_record: {
        auto* packed = static_cast<uint8_t*>(std::calloc(size_t(item.size), 1));
        if (!packed) {
            w.failed = true;
            return;
        }
        item.pack(item.variable, packed);
        common_put_word(w, uint32_t(item.size));
        common_put_bytes(w, packed, size_t(item.size));
        std::free(packed);
        break;
    }
    case common_array:
        put_array(w, item);
        break;
    default: {
        const size_t width = number_width(item.kind);
        common_put_bits(w, bits_at(item.variable, width), width);
        break;
    }
    }
    common_item_done(w);
}

// The given value fits the variable: same kind, and the same length, size or element.
bool matches(const common_item& item, const common_value& v) {
    if (item.kind != v.kind) return false;
    switch (item.kind) {
    case common_fixed:
    case common_record:
        return size_t(item.size) == v.length;
    case common_array: {
        if (item.element != v.element_kind) return false;
        const bool sized = item.element == common_fixed || item.element == common_record;
        if (sized && uint32_t(item.size) != v.element_size) return false;
        const rt_array& a = *static_cast<const rt_array*>(item.variable);
        // Bounds may differ: the dimension counts must agree only when both sides have dimensions,
        // so an empty given array or a never-dimensioned receiver passes; 2 given dimensions into
        // a 1-dimension array fails and ends the matching.
        return v.dims == 0 || a.dims == 0 || a.dims == v.dims;
    }
    default:
        return true;
    }
}

void assign_text(rt_str* target, const uint8_t* text, size_t length) {
    // A new string is made of the bytes and str_assign puts it into the target.
    str_assign(target, str_from_text(reinterpret_cast<const char*>(text), int32_t(length)));
}

// False when the array could not be given the bounds (its error is then pending).
bool take_array(const common_item& item, const common_value& v) {
    rt_array& a = *static_cast<rt_array*>(item.variable);
    // A given array without elements leaves the receiver's storage as it is.
    if (v.dims == 0) return true;
    array_release(a);
    // The old storage goes first, then the giver's bounds; if dimensioning raised an error or the
    // element count differs from what was sent, taking stops here.
    array_dim(a, v.dims, v.lower, v.upper);
    if (pending_error.load() != 0 || uint64_t(a.count) != v.element_count) return false;
    // Read offset into the value's element bytes; each case advances it by what it used, and the
    // total must equal v.length.
    size_t at = 0;
    for (int64_t k = 0; k < a.count; k++) {
        uint8_t* element = a.data + k * a.element_size;
        switch (item.element) {
        case common_string: {
            const uint8_t* text = nullptr;
            uint32_t length = 0;
            // Reads the next string at the offset and moves the offset past it.
            common_array_string(v, &at, &text, &length);
            assign_text(array_string_slot(a, k), text, length);
            break;
        }
        case common_fixed:
        case common_record: {
            const uint8_t* from = v.bytes + at;
            if (item.element == common_fixed)
                std::memcpy(element, from, size_t(item.size));
            else
                item.unpack(element, from);
            at += size_t(item.size);
            break;
        }
        default: {
            const size_t width = number_width(item.element);
            rt_invariant(size_t(a.element_size) == width);
            // Numbers sit little-endian in the block; load_le turns them back into host bits of
            // the same width.
            set_bits_at(element, width, load_le(v.bytes + at, width));
            at += width;
            break;
        }
        }
    }
    rt_invariant(at == v.length);
    return true;
}

bool take_item(const common_item& item, const common_value& v) {
    switch (item.kind) {
    case common_string:
    case common_fixed:
        // Strings and fixed strings both get a new string of the given bytes; a fixed string's
        // length was already checked by matches.
        assign_text(*static_cast<rt_str**>(item.variable), v.bytes, v.length);
        return true;
    case common_record:
        item.unpack(item.variable, v.bytes);
        return true;
    case common_array:
        return take_array(item, v);
    default:
        set_bits_at(item.variable, number_width(item.kind), v.bits);
        return true;
    }
}

} // namespace

// Nothing is given while an error is pending. Items are written in table order until one fails; if
// common_finish reports failure, the outgoing block is cleared and error_out_of_memory is raised.
void chain_common_give(const common_item* items, int32_t count) {
    if (pending_error.load()) return;
    common_writer w;
    common_begin(w);
    for (int32_t i = 0; i < count && !w.failed; i++)
        put_item(w, items[i]);
    if (!common_finish(w)) {
        common_set_outgoing(nullptr, 0);
        raise_error(error_out_of_memory);
        return;
    }
    common_set_outgoing(w.bytes, w.count);
}

// Without an incoming block nothing changes. Items are taken in order until the block runs out, a
// value does not match, or an array cannot be dimensioned; later variables keep their values, and
// the block is freed in every case.
void chain_common_take(const common_item* items, int32_t count) {
    size_t length = 0;
    uint8_t* bytes = common_take_incoming(&length);
    if (!bytes) return;
    common_reader r = {};
    common_value v = {};
    if (common_open(bytes, length, r))
        for (int32_t i = 0; i < count && common_next(r, v); i++)
            if (!matches(items[i], v) || !take_item(items[i], v)) break;
    std::free(bytes);
}
