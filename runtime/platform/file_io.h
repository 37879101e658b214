// The POSIX file layer under the BASIC file statements: opening, reading and writing at an offset,
// sizes, sharing claims and byte-range locks, name mapping, directory search and the file-system
// operations (delete, rename, folders, free space).
//
// Invariants:
// - Every descriptor this layer opens is close-on-exec, so a later child process never inherits a
//   file or a lock; opening never blocks (FIFOs and devices are refused, not waited on).
// - Failures are reported as the negative codes below, chosen from errno by name.
// - Reads and writes loop over short transfers and EINTR; the count actually moved is always
//   reported, so a caller never takes a partial write for a whole one.
// - Sharing claims and byte-range locks are open-file-description locks: they belong to the open
//   file, vanish with its last descriptor or its process, and never merge with each other (the
//   claims live on reserved bytes at the top of the offset range, which range locks never reach).
// - Every open file also holds a shared flock() on its descriptor, whatever its access: the
//   "open" claim, which a delete or rename of this runtime tests with an exclusive one, so no
//   program of this runtime deletes or renames a file another one (or itself) has open.
// - The lock generation, a counter in shared memory that every byte-range lock taken by any
//   process of this runtime raises, lets a transfer trust an earlier look at the locks of a range
//   for as long as the generation has not moved.
#pragma once

#include <cstddef>
#include <cstdint>

// Negative results (the raw codes of the open-file table).
constexpr int32_t fio_not_found = -5;
constexpr int32_t fio_path_not_found = -6;
constexpr int32_t fio_denied = -7;
constexpr int32_t fio_device = -8;
constexpr int32_t fio_failed = -9;
constexpr int32_t fio_bad_name = -11;

// Longest mapped path, the terminating zero included.
constexpr size_t fio_path_capacity = 4096;

// Turns a BASIC file name into a Linux path: "\" becomes "/", a leading "C:" is dropped (any
// other drive letter is fio_device), and each existing component is matched case-insensitively
// when no exact match exists. A zero byte inside the name is fio_bad_name. 0 on success.
int32_t fio_map_name(const uint8_t* name, size_t len, char* path, size_t capacity);

struct fio_handle {
    int fd;
    uint8_t fd_reads;  // the descriptor itself was opened for reading
    uint8_t fd_writes; // ... for writing
    uint64_t device;
    uint64_t inode;
};

// Opens a regular file, read-write when the system allows it, else with what the wanted access
// needs (read 1, write 2). create makes a missing file; append makes every write land at the end
// the file has at that moment (O_APPEND), whoever else writes to it. Directories are fio_denied,
// FIFOs and devices fio_device. Takes the open claim, and opens again when the name was deleted
// or renamed while the claim was being taken. 0 on success with the handle filled in.
int32_t fio_open(const char* path, uint32_t want_access, bool create, bool append,
                 fio_handle* handle);
void fio_close(int fd);
// 0 and the size, or a negative code.
int32_t fio_size(int fd, uint64_t* size);
int32_t fio_truncate(int fd);

// Moves count bytes at offset; *done is what was moved. A read returns 0 with *done < count at
// the end of the file; a write returns a negative code whenever *done < count.
int32_t fio_read_at(int fd, uint64_t offset, void* buffer, uint64_t count, uint64_t* done);
int32_t fio_write_at(int fd, uint64_t offset, const void* bytes, uint64_t count, uint64_t* done);

struct fio_part {
    const void* bytes;
    size_t count;
};
// Writes the parts one after another in as few system calls as the kernel allows.
int32_t fio_write_parts_at(int fd, uint64_t offset, const fio_part* parts, int32_t part_count,
                           uint64_t* done);
// The same on a descriptor opened with append: each system call lands at the end of the file.
// *end is the file's offset after the last byte written (0 when nothing was).
int32_t fio_append_parts(int fd, const fio_part* parts, int32_t part_count, uint64_t* done,
                         uint64_t* end);

// Sharing: announces what this open file does (reads, writes) and refuses (deny read, deny
// write), then looks for another open file of the same inode whose announcements conflict;
// on a conflict the announcements are withdrawn and fio_denied returned. Needs fd_reads (a
// descriptor that cannot read takes no claim and gets 0).
int32_t fio_share_claim(const fio_handle* handle, bool reads, bool writes, bool deny_read,
                        bool deny_write);

// Byte-range locks, last byte inclusive (UINT64_MAX: to the top). Exclusive on a descriptor that
// can write, shared on a read-only one. fio_denied when another open file holds an overlapping
// lock. Ranges are clipped below the reserved sharing bytes.
int32_t fio_lock_range(const fio_handle* handle, uint64_t first, uint64_t last);
int32_t fio_unlock_range(const fio_handle* handle, uint64_t first, uint64_t last);
// Whether another open file holds a lock that a read (writing false) or a write of the bytes
// first..last would break: fio_denied when one does, else 0 with *free_until the last byte up to
// which, from first on, no such lock lies (at most limit).
int32_t fio_range_conflict(const fio_handle* handle, uint64_t first, uint64_t last, uint64_t limit,
                           bool writing, uint64_t* free_until);
// The current lock generation. Where the shared counter cannot be had, every call gives a new
// value, so no earlier look is ever trusted.
uint64_t fio_lock_generation();

// File-system operations, each 0 or a negative code of fs_result below.
enum fs_result : int32_t {
    fs_ok = 0,
    fs_not_found = -1,
    fs_path_not_found = -2,
    fs_denied = -3,
    fs_exists = -4,
    fs_not_empty = -5,
    fs_bad_name = -6,
    fs_other = -7,
    fs_in_use = -8,
};
int32_t fs_delete_file(const char* path);
// Never replaces an existing target: fs_exists, and both names stay as they were.
int32_t fs_rename(const char* old_path, const char* new_path);
// KILL's delete: fs_in_use while any program of this runtime has the file open, fs_denied for a
// read-only file (one this user may not write, or one with no write permission at all).
int32_t fs_delete_unless_open(const char* path);
// NAME's rename: fs_in_use while any program of this runtime has the old file open.
int32_t fs_rename_unless_open(const char* old_path, const char* new_path);
int32_t fs_make_dir(const char* path);
int32_t fs_remove_dir(const char* path);
int32_t fs_change_dir(const char* path);
// 1 for a directory, 0 for anything else that exists, fs_not_found (or another code) when the
// name cannot be looked at. *device and *inode identify it.
int32_t fs_kind(const char* path, uint64_t* device, uint64_t* inode);
// Bytes free for this user on the file system holding path; 0 when it cannot be asked.
uint64_t fs_free_bytes(const char* path);
// The working directory; false when it does not fit or cannot be read.
bool fs_current_dir(char* buffer, size_t capacity);

// Directory search: the entries of a directory ("." and ".." included) whose names match a DOS
// pattern ("*" any run, "?" one character, case-insensitive; "*.*" matches every name), sorted
// case-insensitively with "." and ".." first.
struct dir_entry {
    char name[256];
    char short_name[13]; // the 8.3 listing name, upper-case (see dir_short_names)
    uint8_t is_dir;
};
struct dir_listing {
    dir_entry* entries;
    int32_t count;
};
// 0 with the listing (possibly empty), or fs_path_not_found when dir cannot be read.
int32_t dir_search(const char* dir, const char* pattern, dir_listing* listing);
void dir_listing_free(dir_listing* listing);
bool dos_pattern_match(const char* pattern, const char* name);
// Fills short_name for every entry: a name that already fits 8.3 is itself upper-cased; a longer
// one becomes its first six usable characters, "~" and a number unique in the listing, and the
// first three characters of its extension.
void dir_short_names(dir_listing* listing);
