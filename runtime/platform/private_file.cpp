// Private hand-over files and the executable look-up by name (see private_file.h).
#include "runtime/platform/private_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Loops because write may take only part of the buffer. A call interrupted by a signal is retried;
// any other error, or a zero-byte write, ends the loop with false.
bool write_all(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// Same loop for reading. A zero return means the file ended before count bytes arrived, which
// counts as failure, so a short file is never taken as whole.
bool read_all(int fd, uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = read(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// Adds a slash only when folder lacks one, so "/usr/bin" and "/usr/bin/" both give
// "/usr/bin/name". False when snprintf fails or the result would be cut off at capacity.
bool join_path(const char* folder, const char* name, char* path, size_t capacity) {
    const size_t folder_length = strlen(folder);
    const bool slash = folder_length > 0 && folder[folder_length - 1] == '/';
    const int n = snprintf(path, capacity, "%s%s%s", folder, slash ? "" : "/", name);
    return n >= 0 && size_t(n) < capacity;
}

// Checks both the file type and this process's execute permission; a directory with its search bit
// set passes access but fails S_ISREG.
bool is_executable_file(const char* path) {
    struct stat st = {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
}

} // namespace

int private_file_create(const char* path, const uint8_t* bytes, size_t count) {
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    // The mode asked for passes through the umask; a file another user could write would be
    // refused by the reader, so the mode is set outright.
    const bool whole = fchmod(fd, 0600) == 0 && write_all(fd, bytes, count);
    // When a failed step left errno at 0 (write_all returning false after a zero-byte write sets
    // none), EIO is reported instead.
    const int error = whole ? 0 : (errno ? errno : EIO);
    // A failed close can mean written data was lost, so even a fully written file is removed and
    // reported as EIO.
    if (close(fd) != 0 && whole) {
        unlink(path);
        return EIO;
    }
    if (!whole) unlink(path);
    return error;
}

bool private_file_read(const char* path, size_t max_bytes, uint8_t** bytes, size_t* count) {
    *bytes = nullptr;
    *count = 0;
    // O_NONBLOCK keeps open from waiting on a FIFO placed at the path; such a file is then refused
    // by the S_ISREG check without being read.
    const int fd = open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st = {};
    const bool acceptable = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
                            (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && st.st_size >= 0 &&
                            uint64_t(st.st_size) <= max_bytes;
    uint8_t* buffer = nullptr;
    const size_t size = acceptable ? size_t(st.st_size) : 0;
    // malloc gets at least one byte so an empty file still yields a non-null buffer, unlike the
    // nullptr left on failure.
    bool ok = acceptable && (buffer = static_cast<uint8_t*>(malloc(size ? size : 1))) != nullptr &&
              read_all(fd, buffer, size);
    // A file that grew after the size was taken is not the file that was checked.
    uint8_t extra = 0;
    // read returns 0 only at end of file; an extra byte or an error both reject the file.
    if (ok && read(fd, &extra, 1) != 0) ok = false;
    close(fd);
    if (!ok) {
        free(buffer);
        return false;
    }
    *bytes = buffer;
    *count = size;
    return true;
}

int private_file_move(const char* path, const char* target_path) {
    // RENAME_NOREPLACE makes the kernel refuse an existing target with EEXIST, with no gap between
    // checking and renaming.
    if (renameat2(AT_FDCWD, path, AT_FDCWD, target_path, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EXDEV) return errno;
    uint8_t* bytes = nullptr;
    size_t count = 0;
    // The copy only moves files that private_file_read accepts, and any refusal becomes EACCES;
    // SIZE_MAX lifts the size bound.
    if (!private_file_read(path, SIZE_MAX, &bytes, &count)) return EACCES;
    const int error = private_file_create(target_path, bytes, count);
    free(bytes);
    if (error != 0) return error;
    // The original is removed only after the copy has been created and written whole.
    unlink(path);
    return 0;
}

bool find_executable(const char* folder, const char* name, char* path, size_t capacity) {
    char found[4096];
    // The exact name is tried first. Only if it is missing or not executable is the folder
    // scanned, and the first case-insensitive match in readdir order wins, e.g. "Tool" for name
    // "tool".
    bool matched = join_path(folder, name, found, sizeof found) && is_executable_file(found);
    if (!matched) {
        DIR* dir = opendir(folder);
        if (!dir) return false;
        while (const dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, name) != 0) continue;
            if (join_path(folder, entry->d_name, found, sizeof found) &&
                is_executable_file(found)) {
                matched = true;
                break;
            }
        }
        closedir(dir);
    }
    if (!matched) return false;
    // The path the program will read as its own, where it looks for what was handed to it.
    char* real = realpath(found, nullptr);
    if (!real) return false;
    const size_t length = strlen(real);
    // Room is needed for the terminating zero, so capacity - 1 is the longest path accepted.
    const bool fits = length < capacity;
    if (fits) memcpy(path, real, length + 1);
    free(real);
    return fits;
}
