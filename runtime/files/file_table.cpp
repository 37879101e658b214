// The number table, the open-file table and the raw operations on open files.
//
// Sharing between opens of one file is checked twice: against the other records of this process
// (by device and inode) and, through the platform's claims, against other processes. Only when
// both pass is an output file emptied, so a refused OPEN never costs the user a file.
#include "runtime/files/file_table.h"

#include "runtime/core/errors.h"
#include "runtime/files/file_errors.h"

#include <cstdlib>
#include <cstring>

file_record* file_table = nullptr;
fio_handle* file_handles = nullptr;
int32_t file_table_count = 0;
int32_t* file_number_table = nullptr;
int32_t file_number_capacity = 0;

namespace {

int32_t file_table_capacity = 0;
int32_t* free_indices = nullptr;
int32_t free_count = 0;
uint64_t next_open_serial = 1;
constexpr uint64_t read_cache_bytes = 65536;

bool valid_index(int32_t index) {
    return index >= 0 && index < file_table_count && file_table[index].in_use;
}

bool grow_table() {
    const int32_t capacity = file_table_capacity ? file_table_capacity * 2 : 16;
    void* records = std::realloc(file_table, size_t(capacity) * sizeof(file_record));
    if (!records) return false;
    file_table = static_cast<file_record*>(records);
    void* handles = std::realloc(file_handles, size_t(capacity) * sizeof(fio_handle));
    if (!handles) return false;
    file_handles = static_cast<fio_handle*>(handles);
    void* stack = std::realloc(free_indices, size_t(capacity) * sizeof(int32_t));
    if (!stack) return false;
    free_indices = static_cast<int32_t*>(stack);
    file_table_capacity = capacity;
    return true;
}

int32_t take_record() {
    int32_t index = -1;
    if (free_count > 0) {
        index = free_indices[--free_count];
    } else {
        if (file_table_count == file_table_capacity && !grow_table()) return -1;
        index = file_table_count++;
    }
    file_table[index] = file_record{};
    file_table[index].open_serial = next_open_serial++;
    file_handles[index] = fio_handle{-1, 0, 0, 0, 0};
    return index;
}

void release_record(int32_t index) {
    file_table[index] = file_record{};
    file_handles[index] = fio_handle{-1, 0, 0, 0, 0};
    free_indices[free_count++] = index;
}

bool sharing_conflict(int32_t index) {
    const file_record& mine = file_table[index];
    const fio_handle& handle = file_handles[index];
    for (int32_t i = 0; i < file_table_count; i++) {
        const file_record& other = file_table[i];
        if (i == index || !other.in_use) continue;
        if (file_handles[i].device != handle.device || file_handles[i].inode != handle.inode)
            continue;
        if ((mine.can_read && other.deny_read) || (mine.can_write && other.deny_write) ||
            (mine.deny_read && other.can_read) || (mine.deny_write && other.can_write))
            return true;
    }
    return false;
}

int32_t open_handle(int32_t index, const char* path, uint32_t access, int32_t creation) {
    file_record& rec = file_table[index];
    rec.can_read = (access & 1) != 0;
    rec.can_write = (access & 2) != 0;
    int32_t code = fio_open(path, access, creation != 0, &file_handles[index]);
    if (code == fio_denied && creation == 3) {
        rec.can_write = 0;
        code = fio_open(path, 1, true, &file_handles[index]);
        if (code == fio_denied) {
            rec.can_read = 0;
            rec.can_write = 1;
            code = fio_open(path, 2, true, &file_handles[index]);
        }
    }
    return code;
}

int32_t share_and_truncate(int32_t index, int32_t creation) {
    const file_record& rec = file_table[index];
    if (sharing_conflict(index)) return fio_denied;
    const int32_t claimed = fio_share_claim(&file_handles[index], rec.can_read, rec.can_write,
                                            rec.deny_read, rec.deny_write);
    if (claimed != 0) return claimed;
    uint64_t size = 0;
    if (creation == 2 && fio_size(file_handles[index].fd, &size) == 0 && size > 0)
        return fio_truncate(file_handles[index].fd);
    return 0;
}

// Serves a text-input read from the cache, refilling it at the position when it misses.
bool read_through_cache(file_record& rec, int32_t index, uint8_t* out, uint64_t count,
                        uint64_t* done, int32_t* code) {
    if (!rec.cache || count > read_cache_bytes) return false;
    const int64_t pos = rec.position;
    const bool inside =
        pos >= rec.cache_start && uint64_t(pos - rec.cache_start) + count <= rec.cache_count;
    if (!inside) {
        *code = fio_read_at(file_handles[index].fd, uint64_t(pos), rec.cache, read_cache_bytes,
                            &rec.cache_count);
        rec.cache_start = pos;
        if (*code != 0) {
            rec.cache_count = 0;
            *done = 0;
            return true;
        }
    }
    const uint64_t from = uint64_t(pos - rec.cache_start);
    const uint64_t have = rec.cache_count > from ? rec.cache_count - from : 0;
    *done = have < count ? have : count;
    std::memcpy(out, rec.cache + from, size_t(*done));
    *code = 0;
    return true;
}

} // namespace

int32_t file_index_of(int32_t number) {
    if (number < 1 || number >= file_number_capacity) return -1;
    return file_number_table[number];
}

file_record* file_of(int32_t number) {
    const int32_t index = file_index_of(number);
    return index >= 0 ? &file_table[index] : nullptr;
}

int32_t file_open_raw(const uint8_t* name, int32_t len, uint32_t access, uint32_t share,
                      int32_t creation) {
    char path[fio_path_capacity] = {};
    const int32_t mapped = fio_map_name(name, size_t(len > 0 ? len : 0), path, sizeof path);
    if (mapped != 0) return mapped;
    const int32_t index = take_record();
    if (index < 0) return fio_failed;
    file_record& rec = file_table[index];
    rec.deny_read = (share & 1) != 0;
    rec.deny_write = (share & 2) != 0;
    int32_t code = open_handle(index, path, access, creation);
    if (code == 0) code = share_and_truncate(index, creation);
    if (code != 0) {
        fio_close(file_handles[index].fd);
        release_record(index);
        return code;
    }
    file_table[index].in_use = 1;
    return index;
}

int32_t file_close_raw(int32_t index) {
    if (!valid_index(index)) return raw_not_in_use;
    file_record& rec = file_table[index];
    if (rec.file_number > 0 && rec.file_number < file_number_capacity)
        file_number_table[rec.file_number] = -1;
    std::free(rec.record_buffer);
    std::free(rec.field_list);
    std::free(rec.cache);
    std::free(rec.locks);
    // Closing the descriptor drops its sharing claims and every lock it held.
    fio_close(file_handles[index].fd);
    release_record(index);
    return 0;
}

int64_t file_size(int32_t index) {
    if (!valid_index(index)) return raw_not_in_use;
    uint64_t size = 0;
    if (fio_size(file_handles[index].fd, &size) != 0) return raw_not_allowed;
    return int64_t(size);
}

int32_t file_seek(int32_t index, int64_t offset) {
    if (!valid_index(index)) return raw_not_in_use;
    if (offset < 0) return raw_bad_argument;
    file_table[index].position = offset;
    return 0;
}

int64_t file_tell(int32_t index) {
    if (!valid_index(index)) return raw_not_in_use;
    return file_table[index].position;
}

int32_t file_read(int32_t index, int64_t offset, void* buffer, int64_t count) {
    if (!valid_index(index)) return raw_not_in_use;
    file_record& rec = file_table[index];
    if (!rec.can_read) return raw_not_allowed;
    if (count < 0) return raw_bad_argument;
    if (offset >= 0) rec.position = offset;
    if (rec.mode == mode_input && !rec.cache) {
        rec.cache = static_cast<uint8_t*>(std::malloc(read_cache_bytes));
        rec.cache_count = 0;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    int32_t code = 0;
    if (!read_through_cache(rec, index, bytes, uint64_t(count), &done, &code))
        code = fio_read_at(file_handles[index].fd, uint64_t(rec.position), bytes, uint64_t(count),
                           &done);
    rec.position += int64_t(done);
    rec.last_read_count = done;
    if (code != 0) return code;
    if (done < uint64_t(count)) {
        std::memset(bytes + done, 0, size_t(uint64_t(count) - done));
        rec.read_at_end = 1;
        return raw_short_read;
    }
    rec.read_at_end = 0;
    return 0;
}

int32_t file_write_parts(int32_t index, const fio_part* parts, int32_t part_count) {
    if (!valid_index(index)) return raw_not_in_use;
    file_record& rec = file_table[index];
    if (!rec.can_write) return raw_not_allowed;
    uint64_t total = 0;
    for (int32_t i = 0; i < part_count; i++)
        total += parts[i].count;
    uint64_t done = 0;
    const int32_t code = fio_write_parts_at(file_handles[index].fd, uint64_t(rec.position), parts,
                                            part_count, &done);
    rec.position += int64_t(done);
    if (done < total) return done == 0 && code == fio_denied ? fio_denied : raw_short_write;
    return 0;
}

int32_t file_write(int32_t index, int64_t offset, const void* bytes, int64_t count) {
    if (!valid_index(index)) return raw_not_in_use;
    if (count < 0) return raw_bad_argument;
    if (!file_table[index].can_write) return raw_not_allowed;
    if (offset >= 0) file_table[index].position = offset;
    const fio_part part{bytes, size_t(count)};
    return file_write_parts(index, &part, 1);
}

const uint8_t* file_cached_bytes(int32_t index, uint64_t* count) {
    *count = 0;
    if (!valid_index(index)) return nullptr;
    file_record& rec = file_table[index];
    if (rec.mode != mode_input || !rec.can_read || !rec.cache) return nullptr;
    const int64_t pos = rec.position;
    if (pos < rec.cache_start || uint64_t(pos - rec.cache_start) >= rec.cache_count) {
        rec.cache_start = pos;
        if (fio_read_at(file_handles[index].fd, uint64_t(pos), rec.cache, read_cache_bytes,
                        &rec.cache_count) != 0)
            rec.cache_count = 0;
    }
    const uint64_t from = uint64_t(pos - rec.cache_start);
    *count = rec.cache_count > from ? rec.cache_count - from : 0;
    return rec.cache + from;
}

void file_consume(int32_t index, uint64_t count) {
    if (valid_index(index)) file_table[index].position += int64_t(count);
}

int32_t file_at_end(int32_t index) {
    if (!valid_index(index)) return raw_not_in_use;
    const int64_t size = file_size(index);
    return size >= 0 && file_table[index].position >= size ? 1 : 0;
}

int32_t file_eof_flag(int32_t index) {
    if (!valid_index(index)) return raw_not_in_use;
    return file_table[index].read_at_end;
}

int32_t file_number_state(int32_t number) {
    if (number < 1) return -2;
    return file_index_of(number) >= 0 ? 1 : 0;
}

int32_t free_file_number() {
    for (int32_t n = 1; n < file_number_capacity; n++)
        if (file_number_table[n] < 0) return n;
    return file_number_capacity > 0 ? file_number_capacity : 1;
}

bool file_bind_number(int32_t number, int32_t index) {
    if (number < 1 || number > max_file_number) return false;
    if (number >= file_number_capacity) {
        int32_t capacity = file_number_capacity ? file_number_capacity : 16;
        while (capacity <= number)
            capacity *= 2;
        if (capacity > max_file_number + 1) capacity = max_file_number + 1;
        void* grown = std::realloc(file_number_table, size_t(capacity) * sizeof(int32_t));
        if (!grown) return false;
        file_number_table = static_cast<int32_t*>(grown);
        for (int32_t n = file_number_capacity; n < capacity; n++)
            file_number_table[n] = -1;
        file_number_capacity = capacity;
    }
    file_number_table[number] = index;
    file_table[index].file_number = number;
    return true;
}

bool file_identity_open(uint64_t device, uint64_t inode) {
    for (int32_t i = 0; i < file_table_count; i++)
        if (file_table[i].in_use && file_handles[i].device == device &&
            file_handles[i].inode == inode)
            return true;
    return false;
}

void close_all_files() {
    for (int32_t i = 0; i < file_table_count; i++)
        if (file_table[i].in_use) file_close_raw(i);
}

int32_t raw_code_error(int32_t code) {
    switch (code) {
    case raw_not_in_use:
        return error_invalid_handle;
    case raw_not_allowed:
        return error_bad_file_mode;
    case raw_bad_argument:
        return error_illegal_function_call;
    case fio_denied:
        return error_permission_denied;
    default:
        return error_path_file_access;
    }
}
