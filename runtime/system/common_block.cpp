// Writing and checked reading of a COMMON block (see common_block.h). The reader goes through a
// cursor that never passes the end of the bytes; an array's element count is checked against
// the bytes left before anything is multiplied by an element size, so no size overflows.
#include "runtime/system/common_block.h"

#include "runtime/core/byte_order.h"

#include <cstdlib>
#include <cstring>

// Resets the writer and writes a placeholder count word of 0 at offset 0, which common_finish
// overwrites.
void common_begin(common_writer& w) {
    w = {};
    common_put_word(w, 0);
}

void common_put_bytes(common_writer& w, const void* bytes, size_t count) {
    if (w.failed) return;
    // Written as count > limit - w.count so the sum cannot overflow. w.count never passes
    // common_block_limit, because a failed put leaves it unchanged.
    if (count > common_block_limit - w.count) {
        w.failed = true;
        return;
    }
    if (w.count + count > w.capacity) {
        // The capacity doubles from 256 until the bytes fit: 300 bytes into an empty writer take
        // 256, then 512.
        size_t capacity = w.capacity ? w.capacity : 256;
        while (capacity < w.count + count)
            capacity *= 2;
        // If realloc fails, the old buffer stays in w.bytes and is freed by common_finish.
        auto* grown = static_cast<uint8_t*>(std::realloc(w.bytes, capacity));
        if (!grown) {
            w.failed = true;
            return;
        }
        w.bytes = grown;
        w.capacity = capacity;
    }
    // The guard skips memcpy when count is 0, where bytes may be null.
    if (count) std::memcpy(w.bytes + w.count, bytes, count);
    w.count += count;
}

// Builds the little-endian form in a local 8-byte buffer, so bytes may be at most 8.
void common_put_bits(common_writer& w, uint64_t bits, size_t bytes) {
    uint8_t out[8];
    store_le(out, bits, bytes);
    common_put_bytes(w, out, bytes);
}

void common_put_byte(common_writer& w, uint8_t value) {
    common_put_bytes(w, &value, 1);
}
void common_put_word(common_writer& w, uint32_t value) {
    common_put_bits(w, value, 4);
}

void common_item_done(common_writer& w) {
    // The 65536th item sets failed, so a finished block never claims more than common_item_limit
    // items.
    if (w.items == common_item_limit) w.failed = true;
    w.items++;
}

bool common_finish(common_writer& w) {
    if (w.failed) {
        std::free(w.bytes);
        w.bytes = nullptr;
        w.count = 0;
        return false;
    }
    // On success the real item count replaces the placeholder at offset 0.
    store_le(w.bytes, w.items, 4);
    return true;
}

namespace {

bool take(common_reader& r, size_t count, const uint8_t** at) {
    if (r.count - r.at < count) return false;
    *at = r.bytes + r.at;
    r.at += count;
    return true;
}

bool take_bits(common_reader& r, size_t bytes, uint64_t* bits) {
    const uint8_t* at = nullptr;
    if (!take(r, bytes, &at)) return false;
    *bits = load_le(at, bytes);
    return true;
}

bool take_word(common_reader& r, uint32_t* word) {
    uint64_t bits = 0;
    if (!take_bits(r, 4, &bits)) return false;
    *word = uint32_t(bits);
    return true;
}

// Gives 0 for any kind that is not a number.
size_t number_bytes(uint8_t kind) {
    switch (kind) {
    case common_integer:
        return 2;
    case common_long:
    case common_single:
        return 4;
    case common_double:
        return 8;
    default:
        return 0;
    }
}

// A length-prefixed text; at least 1 byte unless empty_allowed.
bool take_text(common_reader& r, bool empty_allowed, const uint8_t** text, size_t* length) {
    uint32_t n = 0;
    // A length of 0 is rejected unless empty_allowed; take then checks that the n bytes fit.
    if (!take_word(r, &n) || (n == 0 && !empty_allowed)) return false;
    *length = n;
    return take(r, n, text);
}

bool take_array(common_reader& r, common_value& v) {
    const uint8_t* at = nullptr;
    if (!take(r, 1, &at)) return false;
    v.element_kind = *at;
    // The element kind must lie between integer and record, so an array of arrays is rejected.
    if (v.element_kind < common_integer || v.element_kind > common_record) return false;
    if (!take_word(r, &v.element_size)) return false;
    const bool sized = v.element_kind == common_fixed || v.element_kind == common_record;
    // The element size is nonzero exactly when the kind is a fixed string or a record.
    if (sized != (v.element_size != 0)) return false;
    if (!take(r, 1, &at) || *at > common_max_dims) return false;
    v.dims = *at;
    // The count starts at 1 when there are dimensions and at 0 without, so a zero-dimension array
    // has no elements and no element bytes.
    v.element_count = v.dims ? 1 : 0;
    for (int k = 0; k < v.dims; k++) {
        uint32_t low = 0, high = 0;
        if (!take_word(r, &low) || !take_word(r, &high)) return false;
        v.lower[k] = int32_t(low);
        v.upper[k] = int32_t(high);
        if (v.lower[k] > v.upper[k]) return false;
        // Computed in 64 bits: lower -5 and upper 10 give 16, and the full int32 range gives 2^32
        // without overflow.
        const uint64_t extent = uint64_t(int64_t(v.upper[k]) - v.lower[k] + 1);
        // Every element takes at least one byte, so a count past the bytes left is malformed.
        if (extent > r.count - r.at || v.element_count * extent > r.count - r.at) return false;
        v.element_count *= extent;
    }
    const size_t start = r.at;
    if (v.element_kind == common_string) {
        // String elements vary in length, so each one is walked and must fit in the bytes left.
        for (uint64_t i = 0; i < v.element_count; i++) {
            const uint8_t* text = nullptr;
            size_t length = 0;
            if (!take_text(r, true, &text, &length)) return false;
        }
    } else {
        const size_t each = sized ? v.element_size : number_bytes(v.element_kind);
        // Dividing instead of multiplying avoids overflow; each is never 0, since sized kinds have
        // a nonzero size and the rest are numbers. With 10 bytes left, 3 doubles (24 bytes) fail.
        if (v.element_count > (r.count - r.at) / each) return false;
        r.at += size_t(v.element_count) * each;
    }
    // The value spans from the first element to the end of the last one.
    v.bytes = r.bytes + start;
    v.length = r.at - start;
    return true;
}

} // namespace

bool common_open(const uint8_t* bytes, size_t count, common_reader& r) {
    r = {bytes, count, 0, 0};
    // The size limit is checked before the count word is read; on success the cursor stands at
    // offset 4.
    if (count > common_block_limit || !take_word(r, &r.items_left)) return false;
    return r.items_left <= common_item_limit;
}

bool common_next(common_reader& r, common_value& v) {
    // Zero items left ends the walk even if bytes remain; common_block_valid catches any trailing
    // bytes.
    if (r.items_left == 0) return false;
    v = {};
    const uint8_t* at = nullptr;
    if (!take(r, 1, &at)) return false;
    v.kind = *at;
    bool taken = false;
    switch (v.kind) {
    case common_integer:
    case common_long:
    case common_single:
    case common_double:
        v.length = number_bytes(v.kind);
        taken = take_bits(r, v.length, &v.bits);
        break;
    case common_string:
        taken = take_text(r, true, &v.bytes, &v.length);
        break;
    case common_fixed:
    case common_record:
        taken = take_text(r, false, &v.bytes, &v.length);
        break;
    case common_array:
        taken = take_array(r, v);
        break;
    default:
        break;
    }
    // An unknown kind or a short item leaves taken false, and the count drops only on success.
    if (taken) r.items_left--;
    return taken;
}

// Does no bounds checks and relies on common_next having walked every string element of v.
void common_array_string(const common_value& v, size_t* at, const uint8_t** text,
                         uint32_t* length) {
    *length = uint32_t(load_le(v.bytes + *at, 4));
    *text = v.bytes + *at + 4;
    *at += 4 + size_t(*length);
}

bool common_block_valid(const uint8_t* bytes, size_t count) {
    common_reader r = {};
    if (!common_open(bytes, count, r)) return false;
    common_value v = {};
    while (r.items_left > 0)
        if (!common_next(r, v)) return false;
    // A block is valid only when its items end exactly at its last byte.
    return r.at == r.count;
}

namespace {
// The outgoing and incoming blocks, each malloc'ed and owned here until replaced or taken.
uint8_t* outgoing_bytes = nullptr;
size_t outgoing_count = 0;
uint8_t* incoming_bytes = nullptr;
size_t incoming_count = 0;
} // namespace

// Frees the previous block; a null block is recorded with a count of 0.
void common_set_outgoing(uint8_t* bytes, size_t count) {
    std::free(outgoing_bytes);
    outgoing_bytes = bytes;
    outgoing_count = bytes ? count : 0;
}

const uint8_t* common_outgoing(size_t* count) {
    *count = outgoing_count;
    return outgoing_bytes;
}

void common_set_incoming(uint8_t* bytes, size_t count) {
    std::free(incoming_bytes);
    incoming_bytes = bytes;
    incoming_count = bytes ? count : 0;
}

// Ownership passes to the caller and the holder is emptied, so a second call returns null with a
// count of 0.
uint8_t* common_take_incoming(size_t* count) {
    uint8_t* bytes = incoming_bytes;
    *count = incoming_count;
    incoming_bytes = nullptr;
    incoming_count = 0;
    return bytes;
}
