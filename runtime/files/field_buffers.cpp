// FIELD ties, their refresh and store, and GET and PUT of whole records.
//
// The string layer and LSET/RSET reach field_unlink and field_store through weak references, so
// they live in this one file with field_add: a string can carry a link only once this file is
// part of the program. A fixed-length string is refused by FIELD (error 5): its length cannot
// follow its slice.
#include "runtime/files/field_buffers.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/file_errors.h"
#include "runtime/files/file_table.h"
#include "runtime/platform/process.h"

#include <cstdlib>
#include <cstring>

namespace {

// State of the FIELD statement between field_start and its last field_add.
bool field_failed = true;
// field_file, field_offset and field_limit are set by field_start and used by each field_add of
// the same statement. field_offset is where the next slice starts, and field_limit is the record
// length. Example with record length 20 and FIELD #1, 8 AS A$, 12 AS B$: A$ gets bytes 0-7 and B$
// gets bytes 8-19. A third field of size 1 then fails, since 1 > 20 - 20.
int32_t field_file = 0;
int64_t field_offset = 0;
int64_t field_limit = 0;

// These are the exit codes field_refresh passes to end_process when the table's bookkeeping no
// longer matches the field lists.
constexpr int exit_negative_number = 7701;
constexpr int exit_number_not_open = 7702;
constexpr int exit_not_random = 7703;
constexpr int exit_empty_entry = 7704;

// take_record gives every open a new serial and never reuses one. So a number that was closed and
// opened again, even in random mode, does not match the serial stored in an old link.
bool tie_current(const field_link* link) {
    const file_record* rec = file_of(link->file_number);
    return rec && rec->mode == mode_random && rec->open_serial == link->open_serial;
}

// The list grows by exactly one entry per tie. If realloc fails, the old list and its count stay
// as they were.
bool append_to_list(file_record& rec, rt_str* s) {
    void* grown = std::realloc(rec.field_list, size_t(rec.field_count + 1) * sizeof(rt_str*));
    if (!grown) return false;
    rec.field_list = static_cast<rt_str**>(grown);
    rec.field_list[rec.field_count++] = s;
    return true;
}

// Only the first occurrence is removed. The memmove keeps the remaining entries in their order.
void remove_from_list(file_record& rec, const rt_str* s) {
    for (int32_t i = 0; i < rec.field_count; i++) {
        if (rec.field_list[i] != s) continue;
        std::memmove(rec.field_list + i, rec.field_list + i + 1,
                     size_t(rec.field_count - i - 1) * sizeof(rt_str*));
        rec.field_count--;
        return;
    }
}

void drop_link(rt_str* s) {
    std::free(s->field_link);
    s->field_link = nullptr;
}

// The checks FIELD and the whole-record GET and PUT share; raises and gives null on failure.
file_record* random_file(int32_t number) {
    // A negative number is reported as bad file mode (54), not as bad file number (52).
    if (number < 0) {
        raise_error(error_bad_file_mode);
        return nullptr;
    }
    file_record* rec = file_of(number);
    if (!rec) {
        raise_error(error_bad_file_number);
        return nullptr;
    }
    if (rec->mode != mode_random) {
        raise_error(error_bad_file_mode);
        return nullptr;
    }
    return rec;
}

// The string gets a new buffer when its length differs from the slice or its bytes are external.
// If that allocation raised an error, or the length still does not match, the copy is skipped so
// nothing is written past the string.
void refresh_one(const file_record& rec, rt_str* s) {
    const field_link* link = s->field_link;
    const int32_t length = int32_t(link->field_length);
    if (s->len != length || s->external) str_assign(s, str_new(uint32_t(length), true));
    if (pending_error.load() != 0 || s->len != length) return;
    if (length > 0) std::memcpy(s->data, rec.record_buffer + link->field_offset, size_t(length));
}

} // namespace

void field_start(int32_t number) {
    field_failed = true;
    if (pending_error.load() != 0) return;
    const file_record* rec = random_file(number);
    if (!rec) return;
    field_file = number;
    field_offset = 0;
    field_limit = rec->record_length;
    field_failed = false;
}

void field_add(rt_str* s, int64_t size) {
    if (field_failed) return;
    field_failed = true;
    if (pending_error.load() != 0 || !s) return;
    if (size < 0) {
        raise_error(error_illegal_function_call);
        return;
    }
    // The limit is tested by subtraction, so a huge size cannot overflow field_offset + size.
    if (size > field_limit - field_offset) {
        raise_error(error_field_overflow);
        return;
    }
    file_record* rec = random_file(field_file);
    if (!rec) return;
    if (s->fixed_length) {
        raise_error(error_illegal_function_call);
        return;
    }
    // An old tie is dropped first, so the string is never in two lists and never carries two
    // links.
    if (s->field_link) field_unlink(s);
    auto* link = static_cast<field_link*>(std::malloc(sizeof(field_link)));
    if (!link || !append_to_list(*rec, s)) {
        std::free(link);
        raise_error(error_out_of_memory);
        return;
    }
    *link = field_link{field_file, rec->open_serial, size, field_offset};
    s->field_link = link;
    // The whole file is refreshed, not just s, so the new string holds its slice at once.
    field_refresh(field_file);
    field_offset += size;
    field_failed = pending_error.load() != 0;
}

void field_refresh(int32_t number) {
    // Each check ends the process rather than raising an error, because refreshing a wrong record
    // would copy one file's bytes into strings tied to another.
    if (number < 0) end_process(exit_negative_number);
    const file_record* rec = file_of(number);
    if (!rec) end_process(exit_number_not_open);
    if (rec->mode != mode_random) end_process(exit_not_random);
    for (int32_t i = 0; i < rec->field_count; i++)
        if (!rec->field_list[i]) end_process(exit_empty_entry);
    for (int32_t i = 0; i < rec->field_count; i++)
        refresh_one(*rec, rec->field_list[i]);
}

// A stale tie is dropped here and writes nothing into any buffer.
void field_store(rt_str* s) {
    field_link* link = s ? s->field_link : nullptr;
    if (!link) return;
    if (!tie_current(link)) {
        drop_link(s);
        return;
    }
    const file_record* rec = file_of(link->file_number);
    uint8_t* slice = rec->record_buffer + link->field_offset;
    const int64_t length = link->field_length;
    // The string's bytes fill the slice, cut or padded with spaces. Example: "abc" into a field of
    // length 5 copies 3 bytes and adds 2 spaces.
    const int64_t from_string = s->len < length ? s->len : length;
    if (from_string > 0) std::memcpy(slice, s->data, size_t(from_string));
    if (from_string < length) std::memset(slice + from_string, ' ', size_t(length - from_string));
    // Refreshing afterwards makes the string hold exactly its slice. It also updates every other
    // string whose slice overlaps this one.
    field_refresh(link->file_number);
}

void field_unlink(rt_str* s) {
    field_link* link = s ? s->field_link : nullptr;
    if (!link) return;
    // The entry is removed only while the tie is current. For a stale tie, close_record has
    // already freed the list.
    if (tie_current(link)) remove_from_list(*file_of(link->file_number), s);
    drop_link(s);
}

// The checks of GET and PUT of a whole record; gives the record's byte offset (-1 for the
// current position) or raises and gives false.
static bool record_offset(int32_t number, int64_t record, int32_t given, bool put,
                          file_record** rec, int64_t* offset) {
    if (pending_error.load() != 0) return false;
    *rec = random_file(number);
    if (!*rec) return false;
    if (put ? !(*rec)->can_write : !(*rec)->can_read) {
        raise_error(error_path_file_access);
        return false;
    }
    *offset = -1;
    // Record n starts at byte (n - 1) * record_length. Example: record 3 with length 128 gives
    // offset 256. Record 0, or a product that overflows, is error 63. When no record is given, -1
    // keeps the current position.
    if (given &&
        (record < 1 || __builtin_mul_overflow(record - 1, (*rec)->record_length, offset))) {
        raise_error(error_bad_record_number);
        return false;
    }
    return true;
}

void get_record(int32_t number, int64_t record, int32_t given) {
    file_record* rec = nullptr;
    int64_t offset = -1;
    if (!record_offset(number, record, given, false, &rec, &offset)) return;
    const int32_t code =
        file_read(file_index_of(number), offset, rec->record_buffer, rec->record_length);
    // A short read is accepted. file_read zero-fills the rest of the buffer, so a GET past the end
    // gives zero bytes in the fields.
    if (code != 0 && code != raw_short_read) {
        raise_error(raw_code_error(code));
        return;
    }
    // After GET the buffer has changed, so every tied string is refreshed. PUT leaves the buffer
    // as it was and needs no refresh.
    field_refresh(number);
}

void put_record(int32_t number, int64_t record, int32_t given) {
    file_record* rec = nullptr;
    int64_t offset = -1;
    if (!record_offset(number, record, given, true, &rec, &offset)) return;
    const int32_t code =
        file_write(file_index_of(number), offset, rec->record_buffer, rec->record_length);
    if (code != 0) raise_error(raw_code_error(code));
}
