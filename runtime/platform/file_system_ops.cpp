// Operations on names rather than open files: delete, rename without replacing, folders, the
// working folder, what a name is, and the free space of a file system.
//
// A rename never replaces its target: renameat2 with RENAME_NOREPLACE, and where a file system
// cannot do that, a look at the target first (the window between look and rename is the only
// place another process could slip a file in).
//
// KILL and NAME hold an exclusive flock() on the file while they delete or rename it: it cannot be
// had while any open file of this runtime holds its shared open claim, and an OPEN that comes in
// between waits for it and then finds the name gone.
#include "runtime/platform/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

int32_t fs_error(int err) {
    switch (err) {
    case ENOENT:
        return fs_not_found;
    case ENOTDIR:
    case ELOOP:
        return fs_path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
        return fs_denied;
    case EEXIST:
        return fs_exists;
    case ENOTEMPTY:
        return fs_not_empty;
    case ENAMETOOLONG:
    case EINVAL:
        return fs_bad_name;
    default:
        return fs_other;
    }
}

int32_t result_of(int rc) {
    return rc == 0 ? fs_ok : fs_error(errno);
}

constexpr int max_claim_attempts = 8;

// A descriptor of path for its claim: read-only, else write-only when reading is not allowed.
int open_to_claim(const char* path) {
    const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int fd = open(path, O_RDONLY | flags);
    if (fd < 0 && (errno == EACCES || errno == EPERM)) fd = open(path, O_WRONLY | flags);
    return fd;
}

// Takes the exclusive claim on the regular file path names: fs_ok with the descriptor in *held
// (-1 when the name is something else, or a file this user cannot open, which no claim can
// protect), fs_in_use while a program has it open, or the error of the name.
int32_t claim_exclusively(const char* path, int* held) {
    *held = -1;
    for (int attempt = 0; attempt < max_claim_attempts; attempt++) {
        // Only regular files are opened: opening a device can have effects of its own.
        struct stat named = {};
        if (stat(path, &named) != 0)
            return errno == ENOENT || errno == ENOTDIR ? fs_error(errno) : fs_ok;
        if (!S_ISREG(named.st_mode)) return fs_ok;
        const int fd = open_to_claim(path);
        if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? fs_error(errno) : fs_ok;
        struct stat st = {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            return fs_ok;
        }
        int rc = 0;
        while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc != 0) {
            const int err = errno;
            close(fd);
            return err == EWOULDBLOCK ? fs_in_use : fs_ok;
        }
        // The name may have moved on to another file between open() and the claim.
        struct stat now = {};
        if (stat(path, &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
            *held = fd;
            return fs_ok;
        }
        close(fd);
    }
    return fs_other;
}

// A file this user may not write, or one nobody may write, is read-only.
bool read_only(const char* path) {
    struct stat st = {};
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS);
}

} // namespace

int32_t fs_delete_file(const char* path) {
    return result_of(unlink(path));
}

int32_t fs_rename(const char* old_path, const char* new_path) {
    if (renameat2(AT_FDCWD, old_path, AT_FDCWD, new_path, RENAME_NOREPLACE) == 0) return fs_ok;
    if (errno != EINVAL && errno != ENOSYS) return fs_error(errno);
    struct stat st = {};
    if (lstat(new_path, &st) == 0) return fs_exists;
    return result_of(rename(old_path, new_path));
}

int32_t fs_make_dir(const char* path) {
    return result_of(mkdir(path, 0777));
}

int32_t fs_remove_dir(const char* path) {
    return result_of(rmdir(path));
}

int32_t fs_change_dir(const char* path) {
    return result_of(chdir(path));
}

int32_t fs_kind(const char* path, uint64_t* device, uint64_t* inode) {
    struct stat st = {};
    if (stat(path, &st) != 0) return fs_error(errno);
    *device = uint64_t(st.st_dev);
    *inode = uint64_t(st.st_ino);
    return S_ISDIR(st.st_mode) ? 1 : 0;
}

uint64_t fs_free_bytes(const char* path) {
    struct statvfs vfs = {};
    if (statvfs(path[0] ? path : ".", &vfs) != 0) return 0;
    return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
}

bool fs_current_dir(char* buffer, size_t capacity) {
    return getcwd(buffer, capacity) != nullptr;
}

int32_t fs_delete_unless_open(const char* path) {
    if (read_only(path)) return fs_denied;
    int held = -1;
    const int32_t claimed = claim_exclusively(path, &held);
    if (claimed != fs_ok) return claimed;
    const int32_t code = result_of(unlink(path));
    if (held >= 0) close(held);
    return code;
}

int32_t fs_rename_unless_open(const char* old_path, const char* new_path) {
    int held = -1;
    const int32_t claimed = claim_exclusively(old_path, &held);
    if (claimed != fs_ok) return claimed;
    const int32_t code = fs_rename(old_path, new_path);
    if (held >= 0) close(held);
    return code;
}
