// The fixed hand-over layout of an image record, from one table. The file offsets follow the
// record's field order with 4-byte pointers and natural alignment; the last 8 bytes are reserved
// (written 0). Integers and reals travel as their bits, so a value comes back exactly.
#include "runtime/system/chain_record.h"

#include "runtime/core/byte_order.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_access.h"

#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// The file offset where the reserved tail starts. The static_assert below ties it to
// chain_record_bytes (168 + 8 = 176), and table_is_whole requires every field's file bytes to end
// at or before it.
constexpr size_t reserved_at = 168;

// Builds the entry of a field that travels. File and record widths are both sizeof(T), so its bits
// cross unchanged. Real is set for a float or double so the copy and finiteness checks can tell
// reals from integers; a double gives 8 and 8 with real true.
template <class T>
constexpr chain_record_field carried(const char* name, uint16_t file_at, size_t record_at,
                                     chain_field_use use) {
    return {name,
            file_at,
            uint8_t(sizeof(T)),
            uint16_t(record_at),
            uint8_t(sizeof(T)),
            std::is_floating_point_v<T>,
            use};
}
// Builds the entry of a pointer or lock slot. Its file width may differ from its width in the
// record, for example 4 file bytes for a pointer of any size in memory. It is never real and never
// carried, so encode leaves zeros there and decode never reads it.
constexpr chain_record_field slot(const char* name, uint16_t file_at, uint8_t file_bytes,
                                  size_t record_at, size_t record_bytes) {
    return {name,
            file_at,
            file_bytes,
            uint16_t(record_at),
            uint8_t(record_bytes),
            false,
            chain_field_use::not_carried};
}

// clang-format off
#define CHAIN_FIELD(field, at, use) \
    carried<decltype(img_rec::field)>(#field, at, offsetof(img_rec, field), chain_field_use::use)
// Both macros take the record offset and width from img_rec itself through offsetof and sizeof.
// Only the file offset is written by hand, and the stringised field name fills name.
#define CHAIN_SLOT(field, at, bytes) \
    slot(#field, at, bytes, offsetof(img_rec, field), sizeof(img_rec::field))
// clang-format on

constexpr chain_record_field fields[] = {
    CHAIN_SLOT(mem_lock, 0, 4),
    CHAIN_SLOT(mem_lock_id, 8, 8),
    CHAIN_FIELD(in_use, 16, kept),
    CHAIN_FIELD(text, 17, kept),
    CHAIN_FIELD(console, 18, kept),
    CHAIN_FIELD(width, 20, kept),
    CHAIN_FIELD(height, 22, kept),
    CHAIN_FIELD(bytes_per_pixel, 24, kept),
    CHAIN_FIELD(bits_per_pixel, 25, kept),
    CHAIN_FIELD(color_mask, 28, kept),
    CHAIN_FIELD(compatible_mode, 32, kept),
    CHAIN_FIELD(color, 36, value),
    CHAIN_FIELD(background_color, 40, value),
    CHAIN_FIELD(draw_color, 44, value),
    CHAIN_FIELD(font, 48, builtin_font),
    CHAIN_FIELD(top_row, 52, value),
    CHAIN_FIELD(bottom_row, 54, value),
    CHAIN_FIELD(cursor_x, 56, value),
    CHAIN_FIELD(cursor_y, 58, value),
    CHAIN_FIELD(cursor_show, 60, value),
    CHAIN_FIELD(cursor_first_line, 61, value),
    CHAIN_FIELD(cursor_last_line, 62, value),
    CHAIN_SLOT(data, 64, 4),
    CHAIN_FIELD(flags, 68, kept),
    CHAIN_SLOT(palette, 72, 4),
    CHAIN_FIELD(transparent_color, 76, graphics_value),
    CHAIN_FIELD(dont_blend, 80, graphics_value),
    CHAIN_FIELD(wrap_pending, 81, value),
    CHAIN_FIELD(print_mode, 82, value),
    CHAIN_FIELD(view_x1, 84, graphics_value),
    CHAIN_FIELD(view_y1, 88, graphics_value),
    CHAIN_FIELD(view_x2, 92, graphics_value),
    CHAIN_FIELD(view_y2, 96, graphics_value),
    CHAIN_FIELD(view_offset_x, 100, graphics_value),
    CHAIN_FIELD(view_offset_y, 104, graphics_value),
    CHAIN_FIELD(gfx_x, 108, graphics_value),
    CHAIN_FIELD(gfx_y, 112, graphics_value),
    CHAIN_FIELD(clipping_or_scaling, 116, graphics_value),
    CHAIN_FIELD(scaling_x, 120, graphics_value),
    CHAIN_FIELD(scaling_y, 124, graphics_value),
    CHAIN_FIELD(scaling_offset_x, 128, graphics_value),
    CHAIN_FIELD(scaling_offset_y, 132, graphics_value),
    CHAIN_FIELD(window_x1, 136, graphics_value),
    CHAIN_FIELD(window_y1, 140, graphics_value),
    CHAIN_FIELD(window_x2, 144, graphics_value),
    CHAIN_FIELD(window_y2, 148, graphics_value),
    CHAIN_FIELD(draw_angle, 152, graphics_value),
    CHAIN_FIELD(draw_scale, 160, graphics_value),
};

#undef CHAIN_FIELD
#undef CHAIN_SLOT

// The number of fields of an aggregate: the longest brace list of values that initialises it.
struct any_value {
    // Converts to any type, so one any_value can stand for any field in a brace initialiser.
    template <class T> constexpr operator T() const noexcept { return T{}; }
};
// Adds one any_value at a time while T{...} still compiles; the first list that fails gives the
// count. For a struct of three fields, lists of one to three values compile and four fails, so the
// result is 3.
template <class T, class... Given> constexpr size_t aggregate_field_count() {
    if constexpr (requires { T{Given{}..., any_value{}}; })
        return aggregate_field_count<T, Given..., any_value>();
    else
        return sizeof...(Given);
}

// Each field of the record once, in its order, each at a naturally aligned place in the file
// before the reserved bytes, none overlapping the next.
constexpr bool table_is_whole() {
    // The ends of the previous entry in each layout; every entry must start at or after them,
    // which keeps the table in order without overlaps.
    size_t file_end = 0;
    size_t record_end = 0;
    for (const chain_record_field& f : fields) {
        if (f.record_at < record_end || f.file_at < file_end) return false;
        // The zero test comes first so the modulo never divides by zero. Natural alignment means
        // the offset is a multiple of the width: draw_angle, 8 bytes at 152, is 19 × 8.
        if (f.file_bytes == 0 || f.file_at % f.file_bytes != 0) return false;
        // A carried field must be as wide in the file as in the record, because encode and decode
        // move record_bytes of bits into file_bytes.
        if (f.use != chain_field_use::not_carried && f.file_bytes != f.record_bytes) return false;
        record_end = size_t(f.record_at) + f.record_bytes;
        file_end = size_t(f.file_at) + f.file_bytes;
    }
    // The last entry must end before the reserved tail and inside img_rec.
    return file_end <= reserved_at && record_end <= sizeof(img_rec);
}

// Together with the ordering in table_is_whole, an equal count means each field of img_rec appears
// exactly once.
static_assert(aggregate_field_count<img_rec>() == std::size(fields),
              "every field of img_rec needs its place in the hand-over table");
static_assert(table_is_whole(), "the hand-over table must follow the record, field by field");
static_assert(reserved_at + 8 == chain_record_bytes, "the hand-over record is 176 bytes");

// The field's first byte inside the record, found by its record offset.
uint8_t* field_in(img_rec* rec, const chain_record_field& f) {
    return reinterpret_cast<uint8_t*>(rec) + f.record_at;
}
const uint8_t* field_in(const img_rec* rec, const chain_record_field& f) {
    return reinterpret_cast<const uint8_t*>(rec) + f.record_at;
}

// A field's bits as an unsigned number of its width.
uint64_t bits_of(const uint8_t* field, size_t bytes) {
    // Copies through memcpy into an unsigned integer of the field's width, so no alignment or type
    // rule is broken. Any width other than 1, 2 or 4 is read as 8 bytes.
    uint8_t b1;
    uint16_t b2;
    uint32_t b4;
    uint64_t b8 = 0;
    switch (bytes) {
    case 1:
        std::memcpy(&b1, field, 1);
        return b1;
    case 2:
        std::memcpy(&b2, field, 2);
        return b2;
    case 4:
        std::memcpy(&b4, field, 4);
        return b4;
    default:
        std::memcpy(&b8, field, 8);
        return b8;
    }
}

// Keeps only the low bytes of bits for the width: 0x1234 into a 1-byte field stores 0x34.
void set_bits(uint8_t* field, size_t bytes, uint64_t bits) {
    const uint8_t b1 = uint8_t(bits);
    const uint16_t b2 = uint16_t(bits);
    const uint32_t b4 = uint32_t(bits);
    switch (bytes) {
    case 1:
        std::memcpy(field, &b1, 1);
        break;
    case 2:
        std::memcpy(field, &b2, 2);
        break;
    case 4:
        std::memcpy(field, &b4, 4);
        break;
    default:
        std::memcpy(field, &bits, 8);
        break;
    }
}

// An integer field the frame builder may read: stored whole, as one relaxed atomic word.
void store_shared(uint8_t* field, size_t bytes, uint64_t bits) {
    // Writes through shared_store at the field's own width, so the integer is replaced in one
    // store rather than byte by byte.
    switch (bytes) {
    case 1:
        shared_store(*field, bits);
        break;
    case 2:
        shared_store(*reinterpret_cast<uint16_t*>(field), bits);
        break;
    case 4:
        shared_store(*reinterpret_cast<uint32_t*>(field), bits);
        break;
    default:
        shared_store(*reinterpret_cast<uint64_t*>(field), bits);
        break;
    }
}

// A 4-byte field is read as a float, any other width as a double.
bool finite_real(const uint8_t* field, size_t bytes) {
    if (bytes == sizeof(float)) {
        float v = 0;
        std::memcpy(&v, field, sizeof v);
        return std::isfinite(v);
    }
    double v = 0;
    std::memcpy(&v, field, sizeof v);
    return std::isfinite(v);
}

} // namespace

// The table as seen by other files: a pointer to its first entry and its entry count.
const chain_record_field* const chain_record_fields = fields;
const size_t chain_record_field_count = std::size(fields);

void chain_record_encode(const img_rec* rec, uint8_t* out) {
    // Zeroing all 176 bytes first leaves every slot and the reserved tail 0; the carried fields
    // then go in little-endian.
    std::memset(out, 0, chain_record_bytes);
    for (const chain_record_field& f : fields)
        if (f.use != chain_field_use::not_carried)
            store_le(out + f.file_at, bits_of(field_in(rec, f), f.record_bytes), f.file_bytes);
}

// rec is reset to img_rec{} first, so fields that are not carried hold only what that
// initialisation gives, never bytes from the file.
void chain_record_decode(const uint8_t* in, img_rec* rec) {
    *rec = img_rec{};
    for (const chain_record_field& f : fields)
        if (f.use != chain_field_use::not_carried)
            set_bits(field_in(rec, f), f.record_bytes, load_le(in + f.file_at, f.file_bytes));
}

void chain_record_copy_values(const img_rec& from, img_rec* to) {
    for (const chain_record_field& f : fields) {
        // Value fields are always copied. The font is copied only when the source names 31 or
        // lower, so a font of 40 leaves the live font in place. Graphics values are copied only
        // when the destination is not a text page. Kept and not-carried fields are never copied.
        const bool copied = f.use == chain_field_use::value ||
                            (f.use == chain_field_use::builtin_font && from.font <= 31) ||
                            (f.use == chain_field_use::graphics_value && !to->text);
        if (!copied) continue;
        // The field's raw bits, whatever its type, so a real is copied exactly.
        const uint64_t bits = bits_of(field_in(&from, f), f.record_bytes);
        // Reals are the program thread's alone; integers may be read by the frame builder.
        if (f.real)
            set_bits(field_in(to, f), f.record_bytes, bits);
        else
            store_shared(field_in(to, f), f.record_bytes, bits);
    }
}

// Only real graphics values are tested; integers and reals of other uses pass unchecked. A record
// with no such field gives true.
bool chain_record_reals_finite(const img_rec& rec) {
    for (const chain_record_field& f : fields)
        if (f.real && f.use == chain_field_use::graphics_value &&
            !finite_real(field_in(&rec, f), f.record_bytes))
            return false;
    return true;
}
