// PRINT #, LINE INPUT # and INPUT # of strings over the raw operations.
//
// PRINT # hands the item, its padding and its line end to one write, so an item is written whole
// or the statement reports the failure. Collected input lives in one buffer that grows by
// doubling and is kept for the next statement; a line longer than the longest string is error 14
// and leaves the variable as it was.
#include "runtime/files/text_files.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/files/file_errors.h"
#include "runtime/files/file_table.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t ctrl_z = 26;
constexpr int32_t cr = 13;
constexpr int32_t lf = 10;
constexpr int64_t zone_width = 14;
constexpr int64_t longest_string = 0x7fffffff;
const char blank_block[16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                              ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
const char line_end[2] = {'\r', '\n'};

struct collector {
    uint8_t* bytes;
    int64_t count;
    int64_t capacity;
};
collector collected = {nullptr, 0, 0};

// Makes room for n more collected bytes; false (with the error raised) when there is none.
bool collect_room(int64_t n) {
    if (collected.count + n <= collected.capacity) return true;
    if (collected.count + n > longest_string) {
        raise_error(error_out_of_string_space);
        return false;
    }
    int64_t capacity = collected.capacity ? collected.capacity : 256;
    while (capacity < collected.count + n)
        capacity *= 2;
    if (capacity > longest_string) capacity = longest_string;
    void* grown = std::realloc(collected.bytes, size_t(capacity));
    if (!grown) {
        raise_error(error_out_of_memory);
        return false;
    }
    collected.bytes = static_cast<uint8_t*>(grown);
    collected.capacity = capacity;
    return true;
}

bool collect(uint8_t byte) {
    if (!collect_room(1)) return false;
    collected.bytes[collected.count++] = byte;
    return true;
}

// Takes the run of ordinary bytes (no CR, LF or Ctrl+Z) that the read cache holds at the
// position in one step; the byte that ends the run is left for read_file_char.
bool collect_plain_run(int32_t index) {
    uint64_t count = 0;
    const uint8_t* bytes = file_cached_bytes(index, &count);
    uint64_t n = 0;
    while (n < count && bytes[n] != '\r' && bytes[n] != '\n' && bytes[n] != ctrl_z)
        n++;
    if (n == 0) return true;
    if (!collect_room(int64_t(n))) return false;
    std::memcpy(collected.bytes + collected.count, bytes, size_t(n));
    collected.count += int64_t(n);
    file_consume(index, n);
    return true;
}

void assign_collected(rt_str* variable) {
    str_assign(variable, str_from_text(reinterpret_cast<const char*>(collected.bytes),
                                       int32_t(collected.count)));
}

void assign_empty(rt_str* variable) {
    str_assign(variable, empty_string);
}

// The first byte of a line or field: at the end of the file the variable becomes empty and the
// read is error 62; after a raised error nothing changes. True when collecting may start.
bool starts_a_read(int32_t ch, rt_str* variable) {
    if (ch == file_char_error) return false;
    if (ch == file_char_end) {
        assign_empty(variable);
        raise_error(error_input_past_end);
        return false;
    }
    collected.count = 0;
    return true;
}

void step_back(int32_t index) {
    file_seek(index, file_tell(index) - 1);
}

bool is_line_end(int32_t ch) {
    return ch == cr || ch == lf;
}

bool is_blank_or_tab(int32_t ch) {
    return ch == ' ' || ch == '\t';
}

file_record* checked_output(int32_t number) {
    file_record* rec = file_of(number);
    if (!rec) {
        raise_error(error_bad_file_number);
        return nullptr;
    }
    if (rec->mode != mode_output) {
        raise_error(error_bad_file_mode);
        return nullptr;
    }
    if (!rec->can_write) {
        raise_error(error_path_file_access);
        return nullptr;
    }
    return rec;
}

} // namespace

int32_t read_file_char(int32_t index) {
    uint8_t byte = 0;
    const int32_t code = file_read(index, -1, &byte, 1);
    if (code == raw_short_read) return file_char_end;
    if (code != 0) {
        raise_error(raw_code_error(code));
        return file_char_error;
    }
    if (byte == ctrl_z) {
        step_back(index);
        file_table[index].read_at_end = 1;
        return file_char_end;
    }
    return byte;
}

void skip_line_end(int32_t index, int32_t ch) {
    const int32_t next = read_file_char(index);
    if (next < 0) return;
    const int32_t partner = ch == cr ? lf : cr;
    if (next != partner) {
        step_back(index);
        return;
    }
    // The pair is one line end; a byte after it is looked at and put back, so the file's end
    // flag says whether anything follows.
    if (read_file_char(index) >= 0) step_back(index);
}

void skip_field_end(int32_t index, int32_t ch) {
    for (;;) {
        if (is_line_end(ch)) {
            skip_line_end(index, ch);
            return;
        }
        if (ch == ',' || ch == file_char_end || ch == file_char_error) return;
        if (ch == ' ') {
            const int32_t next = read_file_char(index);
            if (next < 0) return;
            if (is_line_end(next) || next == ' ' || next == ',') {
                ch = next;
                continue;
            }
            step_back(index);
            return;
        }
        ch = read_file_char(index);
    }
}

int32_t text_input_index(int32_t number) {
    const int32_t index = file_index_of(number);
    if (index < 0) {
        raise_error(error_bad_file_number);
        return -1;
    }
    const file_record& rec = file_table[index];
    if (rec.mode != mode_input) {
        raise_error(error_bad_file_mode);
        return -1;
    }
    if (!rec.can_read) {
        raise_error(error_path_file_access);
        return -1;
    }
    return index;
}

void print_to_file(int32_t number, const rt_str* s, int32_t blank, int32_t zone, int32_t newline) {
    if (pending_error.load() != 0 || number < 0) return;
    file_record* rec = checked_output(number);
    if (!rec) return;
    const int32_t len = s && s->data ? s->len : 0;
    int64_t column = rec->record_counter;
    for (int32_t i = 0; i < len; i++) {
        if (s->data[i] == cr)
            column = 1;
        else if (s->data[i] != lf)
            column++;
    }
    int64_t padding = 0;
    if (blank) {
        padding = 1;
        column++;
    }
    if (zone) {
        padding++;
        column++;
        const int64_t into_zone = (column - 1) % zone_width;
        if (into_zone != 0) {
            padding += zone_width - into_zone;
            column += zone_width - into_zone;
        }
    }
    if (newline) column = 1;
    const fio_part parts[3] = {{s ? s->data : nullptr, size_t(len)},
                               {blank_block, size_t(padding)},
                               {line_end, newline ? sizeof line_end : 0}};
    const int32_t index = file_index_of(number);
    const int32_t code = file_write_parts(index, parts, 3);
    rec->record_counter = column;
    if (code != 0) raise_error(raw_code_error(code));
}

void line_input_statement(int32_t number, rt_str* variable) {
    if (pending_error.load() != 0) return;
    const int32_t index = text_input_index(number);
    if (index >= 0) line_input_from_file(index, variable);
}

void line_input_from_file(int32_t index, rt_str* variable) {
    if (pending_error.load() != 0) return;
    int32_t ch = read_file_char(index);
    if (!starts_a_read(ch, variable)) return;
    while (ch >= 0 && !is_line_end(ch)) {
        if (!collect(uint8_t(ch)) || !collect_plain_run(index)) return;
        ch = read_file_char(index);
    }
    if (ch == file_char_error) return;
    if (is_line_end(ch)) skip_line_end(index, ch);
    if (pending_error.load() != 0) return;
    assign_collected(variable);
}

void input_string_field(int32_t number, rt_str* variable) {
    if (pending_error.load() != 0 || number < 0) return;
    const int32_t index = text_input_index(number);
    if (index < 0) return;
    int32_t ch = read_file_char(index);
    while (is_blank_or_tab(ch))
        ch = read_file_char(index);
    if (!starts_a_read(ch, variable)) return;
    if (ch == '"') {
        for (ch = read_file_char(index); ch >= 0 && ch != '"'; ch = read_file_char(index))
            if (!collect(uint8_t(ch))) return;
        // From the closing quote on to the separator; the quote itself is not one.
        while (ch >= 0 && !is_line_end(ch) && ch != ',')
            ch = read_file_char(index);
    } else {
        while (ch >= 0 && !is_line_end(ch) && ch != ',') {
            if (!collect(uint8_t(ch))) return;
            ch = read_file_char(index);
        }
        while (collected.count > 0 && is_blank_or_tab(collected.bytes[collected.count - 1]))
            collected.count--;
    }
    if (ch == file_char_error) return;
    if (is_line_end(ch)) skip_line_end(index, ch);
    if (pending_error.load() != 0) return;
    assign_collected(variable);
}
