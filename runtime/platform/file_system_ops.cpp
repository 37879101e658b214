// Operations on names rather than open files: delete, rename without replacing, folders, the
// working folder, what a name is, and the free space of a file system.
//
// A rename never replaces its target: renameat2 with RENAME_NOREPLACE, and where a file system
// cannot do that, a look at the target first (the window between look and rename is the only
// place another process could slip a file in).
#include "runtime/platform/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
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
