// The number table, the open-file table and the raw operations on open files.
//
// Sharing between opens of one file is checked twice: against the other records of this process
// (by device and inode) and, through the platform's claims, against other processes. Only when
// both pass is an output file emptied, so a refused OPEN never costs the user a file.
//
// Text output goes through a buffer per record, so a PRINT # costs a copy instead of a system
// call; the lock check of a statement costs a compare while no program has taken a new lock.
#include "runtime/files/file_table.h"

#include "runtime/core/errors.h"
#include "runtime/core/invariant.h"
#include "runtime/files/file_errors.h"
#include "runtime/platform/process.h"
#include "runtime/platform/threads.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// file_table and file_handles are parallel arrays, indexed alike and grown together.
// file_table_count is the highest slot ever used, so slots below it may be free (in_use 0), and
// every scan must test in_use.
file_record* file_table = nullptr;
fio_handle* file_handles = nullptr;
int32_t file_table_count = 0;
// file_number_table maps a BASIC file number to a table index. An entry is -1 when the number is
// unbound, and only numbers below file_number_capacity have an entry.
int32_t* file_number_table = nullptr;
int32_t file_number_capacity = 0;

namespace {

int32_t file_table_capacity = 0;
// free_indices is a stack of released slots, reused last-in first-out before the table grows.
int32_t* free_indices = nullptr;
int32_t free_count = 0;
// Open serials start at 1 and only ever increase, so a field link can tell a reopened number from
// the open it was made for.
uint64_t next_open_serial = 1;
constexpr uint64_t read_cache_bytes = 65536;
// files_guard serialises taking and releasing slots and every change to an output buffer.
// records_with_output counts the records whose out_count is above zero, which lets
// write_out_same_file and flush_all_files skip their scan when nothing is buffered.
std::mutex files_guard;
std::atomic<int32_t> records_with_output{0};
// How long the before-end hook waits for a file statement on another thread to finish.
constexpr int exit_wait_ms = 1000;

bool valid_index(int32_t index) {
    return index >= 0 && index < file_table_count && file_table[index].in_use;
}

// Capacity starts at 16 and doubles. It is updated only after all three reallocs succeed, so a
// failure part-way leaves some arrays larger than the recorded capacity, which is harmless.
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

// A reused slot is reset completely and gets a fresh open serial. The handle's fd is -1 until
// open_handle fills it in.
int32_t take_record() {
    const std::lock_guard<std::mutex> hold(files_guard);
    rt_invariant(free_count >= 0 && free_count <= file_table_count);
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

// The slot must have no buffered output left. Callers write it out or discard it first.
void release_record(int32_t index) {
    const std::lock_guard<std::mutex> hold(files_guard);
    rt_invariant(file_table[index].out_count == 0);
    file_table[index] = file_record{};
    file_handles[index] = fio_handle{-1, 0, 0, 0, 0};
    free_indices[free_count++] = index;
}

// The check runs both ways between this record and every other open record of the same device and
// inode. Example: if one record reads while denying write, a new record that asks to write
// conflicts, and so does a new record that denies read while the other reads.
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

// Access bit 1 means read and bit 2 means write. With creation 3, a refused open is tried again
// read-only and then write-only, and can_read and can_write are set to whatever finally opened.
int32_t open_handle(int32_t index, const char* path, uint32_t access, int32_t creation) {
    file_record& rec = file_table[index];
    rec.can_read = (access & 1) != 0;
    rec.can_write = (access & 2) != 0;
    const bool append = creation == creation_append;
    int32_t code = fio_open(path, access, creation != 0, append, &file_handles[index]);
    if (code == fio_denied && creation == 3) {
        rec.can_write = 0;
        code = fio_open(path, 1, true, false, &file_handles[index]);
        if (code == fio_denied) {
            rec.can_read = 0;
            rec.can_write = 1;
            code = fio_open(path, 2, true, false, &file_handles[index]);
        }
    }
    return code;
}

bool same_file(int32_t a, int32_t b) {
    return file_handles[a].device == file_handles[b].device &&
           file_handles[a].inode == file_handles[b].inode;
}

// Looks at other programs' locks over count bytes from first; 0, or fio_denied when one is held
// there. A range found free is remembered, and trusted while the lock generation stays.
int32_t check_locks(int32_t index, uint64_t first, uint64_t count, bool writing) {
    // An empty transfer touches no byte, so it never conflicts.
    if (count == 0) return 0;
    lock_window& window = writing ? file_table[index].write_window : file_table[index].read_window;
    const uint64_t last = first + count - 1;
    // Read before looking: a lock taken while we look raises it, so the look is not trusted.
    const uint64_t generation = fio_lock_generation();
    // The remembered range is trusted only while no new lock has been taken since it was looked
    // at. Example: with a window 0-9999 and an unchanged generation, a write of bytes 100-199
    // costs no system call.
    if (window.valid && window.generation == generation && first >= window.first &&
        last <= window.last)
        return 0;
    // If nothing is locked from byte 0 up to past last, the whole free run is remembered, covering
    // later transfers anywhere below free_until.
    uint64_t free_until = 0;
    // Most files have no lock at all: a look from byte 0 then covers every later transfer, in
    // whatever order the records come.
    if (fio_range_conflict(&file_handles[index], 0, 0, UINT64_MAX, writing, &free_until) == 0 &&
        last <= free_until) {
        window = lock_window{0, free_until, generation, 1};
        return 0;
    }
    const int32_t code =
        fio_range_conflict(&file_handles[index], first, last, UINT64_MAX, writing, &free_until);
    // A refusal forgets the window, so the next transfer looks again.
    if (code != 0) {
        window.valid = 0;
        return code;
    }
    window = lock_window{first, free_until, generation, 1};
    return 0;
}

// The transfer of a write-out, files_guard held. final (the process is ending): the record is
// left as it was, for nothing may run after it.
int32_t write_out_locked(int32_t index, bool final) {
    // Must be called with files_guard held. Appended output goes to the file's current end; other
    // output goes at out_start, where the buffered run began.
    file_record& rec = file_table[index];
    rt_invariant(rec.out_count <= out_capacity && (rec.out_count == 0 || rec.out_bytes));
    const fio_part part{rec.out_bytes, rec.out_count};
    const int fd = file_handles[index].fd;
    uint64_t done = 0, end = 0;
    const int32_t code = rec.append
                             ? fio_append_parts(fd, &part, 1, &done, &end)
                             : fio_write_parts_at(fd, uint64_t(rec.out_start), &part, 1, &done);
    // At exit the record and the counter stay untouched, and only success or failure is reported.
    if (final) return done < rec.out_count ? fio_failed : 0;
    // Another program may have added to an appended file meanwhile: the end is where we are.
    if (rec.append && done > 0) rec.position = int64_t(end);
    // The buffer is emptied even when the write was short, so the unwritten bytes are not kept.
    // The caller learns of it through raw_short_write, or through fio_denied when nothing was
    // written.
    const bool short_write = done < rec.out_count;
    rec.out_count = 0;
    records_with_output.fetch_sub(1);
    if (short_write) return done == 0 && code == fio_denied ? fio_denied : raw_short_write;
    return 0;
}

// A statement's write-out of one record: other programs' locks are looked at first, and a
// refusal keeps the bytes for a later write-out.
int32_t write_out(int32_t index) {
    // Locks are checked before taking files_guard. A refusal returns with out_count intact, so the
    // same bytes go out on a later write-out.
    file_record& rec = file_table[index];
    if (rec.out_count == 0) return 0;
    const int32_t checked = check_locks(index, uint64_t(rec.out_start), rec.out_count, true);
    if (checked != 0) return checked;
    const std::lock_guard<std::mutex> hold(files_guard);
    return write_out_locked(index, false);
}

// Every record of the file index has open, index included.
int32_t write_out_same_file(int32_t index) {
    // Every record open on the same device and inode is written out, so reads and sizes through
    // any of them see the bytes buffered by the others.
    if (records_with_output.load() == 0) return 0;
    for (int32_t i = 0; i < file_table_count; i++) {
        if (!file_table[i].in_use || file_table[i].out_count == 0 || !same_file(i, index)) continue;
        const int32_t code = write_out(i);
        if (code != 0) return code;
    }
    return 0;
}

// The before-end hook: whatever thread ends the process, the buffered output reaches its files.
// A file statement running on another thread is waited for a moment; files_guard then stays
// taken, so nothing changes the table or writes the same bytes again before the process is gone.
void write_out_at_exit() {
    // files_guard is tried about once per millisecond for up to exit_wait_ms tries. If another
    // thread still holds it, the hook gives up and writes nothing.
    std::unique_lock<std::mutex> hold(files_guard, std::defer_lock);
    for (int waited = 0; !hold.try_lock(); waited++) {
        if (waited >= exit_wait_ms) return;
        sleep_ms(1);
    }
    for (int32_t i = 0; i < file_table_count; i++) {
        const file_record& rec = file_table[i];
        if (!rec.in_use || rec.out_count == 0) continue;
        if (write_out_locked(i, true) != 0)
            std::fprintf(stderr, "Output to a file could not be written: %u bytes lost.\n",
                         unsigned(rec.out_count));
    }
    // unique_lock::release detaches the lock without unlocking it, so files_guard stays held until
    // the process ends.
    hold.release();
}

// On an append the position becomes the end the write reported, because another program may have
// grown the file. Otherwise it advances by the bytes done, even when fewer than total were
// written.
int32_t write_direct(int32_t index, const fio_part* parts, int32_t part_count, uint64_t total) {
    file_record& rec = file_table[index];
    uint64_t done = 0, end = 0;
    const int fd = file_handles[index].fd;
    const int32_t code =
        rec.append ? fio_append_parts(fd, parts, part_count, &done, &end)
                   : fio_write_parts_at(fd, uint64_t(rec.position), parts, part_count, &done);
    rec.position = rec.append && done > 0 ? int64_t(end) : rec.position + int64_t(done);
    if (done < total) return done == 0 && code == fio_denied ? fio_denied : raw_short_write;
    return 0;
}

// Text output: into the buffer, written out when it fills or the position has moved elsewhere.
int32_t buffered_write(int32_t index, const fio_part* parts, int32_t part_count, uint64_t total) {
    // The buffer is written out first when the new bytes would not follow it or would not fit.
    // Example: out_start 100 with 50 bytes needs position 150; a SEEK to 0 writes those 50 bytes
    // out before buffering at 0.
    file_record& rec = file_table[index];
    int32_t code = 0;
    if (rec.out_count > 0 && (rec.out_start + int64_t(rec.out_count) != rec.position ||
                              rec.out_count + total > out_capacity))
        code = write_out(index);
    if (code == 0) code = check_locks(index, uint64_t(rec.position), total, true);
    if (code != 0 || total == 0) return code;
    if (total > out_capacity) return write_direct(index, parts, part_count, total);
    uint8_t* bytes = rec.out_bytes;
    if (!bytes) {
        bytes = static_cast<uint8_t*>(std::malloc(out_capacity));
        if (!bytes) return write_direct(index, parts, part_count, total);
        // The exit hook is registered when a record first gets a buffer, so buffered bytes still
        // reach the file if the process ends without closing it.
        set_before_end_hook(write_out_at_exit);
    }
    const std::lock_guard<std::mutex> hold(files_guard);
    rec.out_bytes = bytes;
    if (rec.out_count == 0) {
        rec.out_start = rec.position;
        records_with_output.fetch_add(1);
    }
    for (int32_t i = 0; i < part_count; i++) {
        if (parts[i].count == 0) continue;
        std::memcpy(rec.out_bytes + rec.out_count, parts[i].bytes, parts[i].count);
        rec.out_count += uint32_t(parts[i].count);
    }
    rec.position += int64_t(total);
    rt_invariant(rec.out_count <= out_capacity);
    rt_invariant(rec.append || rec.out_start + int64_t(rec.out_count) == rec.position);
    return 0;
}

// Both the in-process check and the cross-process claim must pass before creation 2 truncates. An
// empty file is not truncated again.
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
    // Returning false tells file_read to read directly: there is no cache, or the request is
    // larger than the cache. A miss refills the cache from pos. Example: a cache holding bytes
    // 0-65535 and a 10-byte read at 65530 is a miss, so the cache is reloaded from 65530.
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
    // Numbers below 1, and numbers beyond the table, are unbound.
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
    // A negative length is passed as 0.
    const int32_t mapped = fio_map_name(name, size_t(len > 0 ? len : 0), path, sizeof path);
    if (mapped != 0) return mapped;
    const int32_t index = take_record();
    if (index < 0) return fio_failed;
    file_record& rec = file_table[index];
    rec.deny_read = (share & 1) != 0;
    rec.deny_write = (share & 2) != 0;
    int32_t code = open_handle(index, path, access, creation);
    // The file may be open here already, with output waiting: it goes out before anything else.
    if (code == 0) code = write_out_same_file(index);
    if (code == 0) code = share_and_truncate(index, creation);
    // A refused record never became in_use, so no other record's sharing check ever saw it.
    if (code != 0) {
        fio_close(file_handles[index].fd);
        release_record(index);
        return code;
    }
    // in_use is set last and under files_guard, so the exit hook and other scans see either a
    // whole record or none.
    const std::lock_guard<std::mutex> hold(files_guard);
    file_table[index].append = creation == creation_append;
    file_table[index].in_use = 1;
    return index;
}

namespace {

// Frees the record and closes its descriptor, which drops its claims and every lock it held.
void close_record(int32_t index) {
    file_record& rec = file_table[index];
    // The number is unbound first, so file_of no longer finds the record while it is torn down.
    if (rec.file_number > 0 && rec.file_number < file_number_capacity) {
        rt_invariant(file_number_table[rec.file_number] == index);
        file_number_table[rec.file_number] = -1;
    }
    std::free(rec.record_buffer);
    std::free(rec.field_list);
    std::free(rec.cache);
    std::free(rec.locks);
    {
        const std::lock_guard<std::mutex> hold(files_guard);
        // The counter is adjusted under the same guard that protects buffered output, keeping it
        // equal to the number of records with out_count above zero.
        if (rec.out_count > 0) records_with_output.fetch_sub(1);
        rec.out_count = 0;
        std::free(rec.out_bytes);
        rec.out_bytes = nullptr;
        fio_close(file_handles[index].fd);
    }
    release_record(index);
}

} // namespace

// A refusal by another program's lock keeps the file open with its output still buffered. A short
// write still closes the file, and its code is returned.
int32_t file_close_raw(int32_t index) {
    if (!valid_index(index)) return raw_not_in_use;
    const int32_t code = write_out(index);
    if (code == fio_denied) return code;
    close_record(index);
    return code;
}

int64_t file_size(int32_t index) {
    if (!valid_index(index)) return raw_not_in_use;
    // Buffered output of every record of this file is written first, so the size counts it.
    const int32_t written = write_out_same_file(index);
    if (written != 0) return written;
    uint64_t size = 0;
    if (fio_size(file_handles[index].fd, &size) != 0) return raw_not_allowed;
    return int64_t(size);
}

int32_t file_seek(int32_t index, int64_t offset) {
    if (!valid_index(index)) return raw_not_in_use;
    // Only the position moves. buffered_write notices the gap and writes the buffer out later.
    if (offset < 0) return raw_bad_argument;
    file_table[index].position = offset;
    return 0;
}

int64_t file_tell(int32_t index) {
    if (!valid_index(index)) return raw_not_in_use;
    return file_table[index].position;
}

// An offset below zero means the current position. Output waiting for the same file is written out
// first, then other programs' locks are checked over the bytes to be read.
int32_t file_read(int32_t index, int64_t offset, void* buffer, int64_t count) {
    if (!valid_index(index)) return raw_not_in_use;
    file_record& rec = file_table[index];
    if (!rec.can_read) return raw_not_allowed;
    if (count < 0) return raw_bad_argument;
    if (offset >= 0) rec.position = offset;
    int32_t checked = write_out_same_file(index);
    if (checked == 0) checked = check_locks(index, uint64_t(rec.position), uint64_t(count), false);
    if (checked != 0) return checked;
    // Only input-mode records get a read cache. If malloc fails, cache stays null and the read
    // goes directly to the file.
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
    // The unread tail of the buffer is zero-filled and read_at_end is set, which the file position
    // code saves and restores.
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
    // Output mode goes through the buffer. Other modes are written directly after the lock check.
    if (rec.mode == mode_output) return buffered_write(index, parts, part_count, total);
    const int32_t checked = check_locks(index, uint64_t(rec.position), total, true);
    if (checked != 0) return checked;
    return write_direct(index, parts, part_count, total);
}

int32_t file_write(int32_t index, int64_t offset, const void* bytes, int64_t count) {
    if (!valid_index(index)) return raw_not_in_use;
    if (count < 0) return raw_bad_argument;
    if (!file_table[index].can_write) return raw_not_allowed;
    if (offset >= 0) file_table[index].position = offset;
    const fio_part part{bytes, size_t(count)};
    return file_write_parts(index, &part, 1);
}

// The returned pointer points into the cache and stays valid only until the next refill. The
// caller advances past the bytes it used with file_consume.
const uint8_t* file_cached_bytes(int32_t index, uint64_t* count) {
    *count = 0;
    if (!valid_index(index)) return nullptr;
    file_record& rec = file_table[index];
    if (rec.mode != mode_input || !rec.can_read || !rec.cache) return nullptr;
    if (write_out_same_file(index) != 0) return nullptr;
    const int64_t pos = rec.position;
    if (pos < rec.cache_start || uint64_t(pos - rec.cache_start) >= rec.cache_count) {
        rec.cache_start = pos;
        if (fio_read_at(file_handles[index].fd, uint64_t(pos), rec.cache, read_cache_bytes,
                        &rec.cache_count) != 0)
            rec.cache_count = 0;
    }
    const uint64_t from = uint64_t(pos - rec.cache_start);
    const uint64_t have = rec.cache_count > from ? rec.cache_count - from : 0;
    // Bytes under another program's lock are left to the byte reader, which reports it.
    if (check_locks(index, uint64_t(pos), have, false) != 0) return nullptr;
    *count = have;
    return rec.cache + from;
}

// The position moves without any bound check. It stays within the cached bytes only when count
// does not exceed what file_cached_bytes gave.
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

// Gives -2 for a number below 1, 1 when the number is bound, and 0 otherwise.
int32_t file_number_state(int32_t number) {
    if (number < 1) return -2;
    return file_index_of(number) >= 0 ? 1 : 0;
}

// Gives the lowest unbound number, or the first number past the table when every entry is bound,
// or 1 before any table exists.
int32_t free_file_number() {
    for (int32_t n = 1; n < file_number_capacity; n++)
        if (file_number_table[n] < 0) return n;
    return file_number_capacity > 0 ? file_number_capacity : 1;
}

// Capacity doubles from 16 until it exceeds the number, capped at max_file_number + 1. Example:
// binding 40 to an empty table grows it 16, 32, 64. New entries are set to -1.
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
    rt_invariant(file_table[index].in_use &&
                 file_number_table[file_table[index].file_number] == index);
    return true;
}

bool file_identity_open(uint64_t device, uint64_t inode) {
    for (int32_t i = 0; i < file_table_count; i++)
        if (file_table[i].in_use && file_handles[i].device == device &&
            file_handles[i].inode == inode)
            return true;
    return false;
}

// Buffered output is written out, and reported on stderr if it fails, before each record is
// closed.
void close_all_files() {
    for (int32_t i = 0; i < file_table_count; i++) {
        if (!file_table[i].in_use) continue;
        if (file_table[i].out_count > 0) {
            const std::lock_guard<std::mutex> hold(files_guard);
            const uint32_t waiting = file_table[i].out_count;
            if (write_out_locked(i, false) != 0)
                std::fprintf(stderr, "Output to file #%d could not be written: %u bytes lost.\n",
                             int(file_table[i].file_number), unsigned(waiting));
        }
        close_record(i);
    }
}

int32_t file_write_out(int32_t index) {
    if (!valid_index(index)) return raw_not_in_use;
    return write_out_same_file(index);
}

// Every buffered record is tried even after a failure, and only the first error is raised.
bool flush_all_files() {
    if (records_with_output.load() == 0) return true;
    int32_t first_error = 0;
    for (int32_t i = 0; i < file_table_count; i++) {
        if (!file_table[i].in_use || file_table[i].out_count == 0) continue;
        const int32_t code = write_out(i);
        if (code != 0 && first_error == 0) first_error = code;
    }
    if (first_error != 0) raise_error(raw_code_error(first_error));
    return first_error == 0;
}

// Raw codes are mapped to BASIC errors. Any code not listed, including raw_short_write and
// raw_short_read, becomes 75.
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
