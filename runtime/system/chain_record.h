// The image record as it travels in a hand-over file: 176 bytes, every field little-endian at a
// fixed offset, whatever the compiler makes of img_rec in memory.
//
// One table of the record's fields says where each one sits in the file and what becomes of it;
// the writer, the reader, the copy onto a live page and the finiteness check all walk that table.
// Every field of img_rec is in it, in the record's order: a field added to the record and not to
// the table stops the build. Pointer and lock slots are written as 0 and never read back.
#pragma once

#include <cstddef>
#include <cstdint>

struct img_rec;

constexpr size_t chain_record_bytes = 176;

// What becomes of a field.
enum class chain_field_use : uint8_t {
    not_carried,    // a pointer or the lock: 0 in the file, never read back
    kept,           // travels; the live record keeps its own (its shape is checked against it)
    value,          // copied onto the live page
    builtin_font,   // copied onto the live page when it names a built-in font (31 or lower)
    graphics_value, // copied onto a graphics page only; a real one must be finite
};

struct chain_record_field {
    const char* name;
    uint16_t file_at; // offset in the 176 bytes
    uint8_t file_bytes;
    uint16_t record_at; // offset in img_rec
    uint8_t record_bytes;
    bool real; // a float or a double, carried as its bits
    chain_field_use use;
};

extern const chain_record_field* const chain_record_fields;
extern const size_t chain_record_field_count;

// Writes the record's fields into out.
void chain_record_encode(const img_rec* rec, uint8_t* out);
// Reads every field the layout carries into rec, pointers and lock fields set to 0; rec is a
// scratch record, never a live one (the caller copies value fields over a live record).
void chain_record_decode(const uint8_t* in, img_rec* rec);
// Copies the value fields of a decoded record onto a live page (the graphics ones only when the
// page is a graphics page), each integer with a word store, since the frame builder may read the
// page meanwhile. Size, mode, flags, data, palette and lock stay the live record's own.
void chain_record_copy_values(const img_rec& from, img_rec* to);
// True when every real graphics value of the record is a finite number.
bool chain_record_reals_finite(const img_rec& rec);
