// Open files on Linux: opening without blocking, the transfer loops, sizes, sharing claims and
// byte-range locks, all on open-file-description locks.
//
// The open claim is a shared flock() taken right after open(); a delete or rename holding an
// exclusive one in between makes the open wait a moment, and an open whose name no longer leads
// to the file it got starts again, so a claim never sits on a file that has lost its name.
//
// Sharing claims are shared locks on four reserved bytes at the very top of the offset range:
// one each for "reads", "writes", "denies reading" and "denies writing". An open file first takes
// its own claims and only then probes the opposite bytes with F_OFD_GETLK, so of two opens racing
// each other at least one sees the other (both may refuse, neither can wrongly pass). No real
// file reaches those offsets, and byte-range locks are clipped below them.
#include "runtime/platform/file_io.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace {

constexpr int64_t offset_top = INT64_MAX;
constexpr int64_t claim_reads = offset_top;
constexpr int64_t claim_writes = offset_top - 1;
constexpr int64_t claim_denies_read = offset_top - 2;
constexpr int64_t claim_denies_write = offset_top - 3;
// The highest byte a range lock may cover.
constexpr uint64_t range_top = uint64_t(offset_top) - 16;
// Pieces of one transfer stay below what Linux moves in one call.
constexpr uint64_t piece_bytes = 1u << 30;

int32_t open_error(int err) {
    switch (err) {
    case ENOENT:
        return fio_not_found;
    case ENOTDIR:
    case ELOOP:
        return fio_path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
    case EAGAIN:
    case EBUSY:
        return fio_denied;
    case ENXIO:
    case ENODEV:
        return fio_device;
    case EMFILE:
    case ENFILE:
    case EIO:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EOVERFLOW:
        return fio_failed;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return fio_bad_name;
    default:
        return fio_not_found;
    }
}

int32_t transfer_error(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EAGAIN:
        return fio_denied;
    default:
        return fio_failed;
    }
}

// A missing file and a missing folder look the same to open(); the folder decides.
bool parent_is_dir(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) return true;
    char parent[fio_path_capacity] = {};
    const size_t len = slash == path ? 1 : size_t(slash - path);
    if (len >= sizeof parent) return false;
    std::memcpy(parent, path, len);
    struct stat st = {};
    return stat(parent, &st) == 0 && S_ISDIR(st.st_mode);
}

// A write past the file-size limit must come back as EFBIG, not end the process.
void ignore_file_size_signal() {
    static bool done = false;
    if (done) return;
    done = true;
    struct sigaction action = {};
    sigaction(SIGXFSZ, nullptr, &action);
    if (action.sa_handler == SIG_DFL) {
        action.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &action, nullptr);
    }
}

int try_open(const char* path, int access_flags, bool create, bool append) {
    const int flags = access_flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (create ? O_CREAT : 0) |
                      (append ? O_APPEND : 0);
    for (;;) {
        const int fd = open(path, flags, 0666);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

bool refused_by_permission(int err) {
    return err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY;
}

int32_t lock_call(int fd, int command, short type, int64_t start, int64_t length) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    lock.l_pid = 0;
    for (;;) {
        if (fcntl(fd, command, &lock) == 0) return command == F_OFD_GETLK ? lock.l_type : 0;
        if (errno != EINTR) break;
    }
    return errno == EAGAIN || errno == EACCES ? fio_denied : fio_failed;
}

bool byte_taken_by_other(int fd, int64_t byte) {
    return lock_call(fd, F_OFD_GETLK, F_WRLCK, byte, 1) != F_UNLCK;
}

// Range locks in the form fcntl takes: start and length, clipped below the reserved bytes.
bool clip_range(uint64_t first, uint64_t last, int64_t* start, int64_t* length) {
    if (first > range_top) return false;
    if (last > range_top) last = range_top;
    *start = int64_t(first);
    *length = int64_t(last - first + 1);
    return true;
}

int32_t open_once(const char* path, uint32_t want_access, bool create, bool append,
                  fio_handle* handle) {
    *handle = fio_handle{-1, 0, 0, 0, 0};
    int fd = try_open(path, O_RDWR, create, append);
    uint8_t reads = 1, writes = 1;
    if (fd < 0 && refused_by_permission(errno) && want_access != 3) {
        const bool read_only = want_access == 1;
        fd = try_open(path, read_only ? O_RDONLY : O_WRONLY, create, append);
        reads = read_only;
        writes = !read_only;
    }
    if (fd < 0 && errno == EISDIR) return fio_denied;
    if (fd < 0) {
        const int32_t code = open_error(errno);
        if (code == fio_not_found && (create || !parent_is_dir(path))) return fio_path_not_found;
        return code;
    }
    struct stat st = {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const bool is_dir = S_ISDIR(st.st_mode);
        close(fd);
        return is_dir ? fio_denied : fio_device;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    *handle = fio_handle{fd, reads, writes, uint64_t(st.st_dev), uint64_t(st.st_ino)};
    return 0;
}

constexpr int max_open_attempts = 8;
// A delete or rename holds its exclusive claim for a few system calls only.
constexpr int claim_wait_ms = 2000;

void sleep_one_ms() {
    const timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
}

int32_t take_open_claim(int fd) {
    for (int waited = 0;;) {
        if (flock(fd, LOCK_SH | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        // A file system without flock() cannot carry the claim; the open goes on without it.
        if (errno != EWOULDBLOCK) return 0;
        if (++waited > claim_wait_ms) return fio_denied;
        sleep_one_ms();
    }
}

// Whether path still names the file the handle has open.
bool still_named(const char* path, const fio_handle& handle) {
    struct stat st = {};
    return stat(path, &st) == 0 && uint64_t(st.st_dev) == handle.device &&
           uint64_t(st.st_ino) == handle.inode;
}

// The shared word of the lock generation, or null where shared memory cannot be had.
uint64_t* generation_word() {
    static uint64_t* const word = []() -> uint64_t* {
        const int fd = shm_open("/kvarn-lock-generation", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return nullptr;
        // Programs of every user share the counter; only its creator can widen the mode.
        fchmod(fd, 0666);
        struct stat st = {};
        void* mapped = MAP_FAILED;
        if (fstat(fd, &st) == 0 && (st.st_size >= 64 || ftruncate(fd, 64) == 0))
            mapped = mmap(nullptr, 64, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        return mapped == MAP_FAILED ? nullptr : static_cast<uint64_t*>(mapped);
    }();
    return word;
}

std::atomic<uint64_t> private_generation{0};

void raise_generation() {
    if (uint64_t* word = generation_word()) std::atomic_ref<uint64_t>(*word).fetch_add(1);
}

} // namespace

uint64_t fio_lock_generation() {
    if (uint64_t* word = generation_word()) return std::atomic_ref<uint64_t>(*word).load();
    return private_generation.fetch_add(1) + 1;
}

int32_t fio_open(const char* path, uint32_t want_access, bool create, bool append,
                 fio_handle* handle) {
    ignore_file_size_signal();
    for (int attempt = 0;; attempt++) {
        const int32_t code = open_once(path, want_access, create, append, handle);
        if (code != 0) return code;
        const int32_t claimed = take_open_claim(handle->fd);
        if (claimed == 0 && (still_named(path, *handle) || attempt == max_open_attempts)) return 0;
        close(handle->fd);
        *handle = fio_handle{-1, 0, 0, 0, 0};
        if (claimed != 0) return claimed;
    }
}

void fio_close(int fd) {
    // Never retried: the descriptor is gone even when close reports EINTR.
    if (fd >= 0) close(fd);
}

int32_t fio_size(int fd, uint64_t* size) {
    struct stat st = {};
    if (fstat(fd, &st) != 0) return transfer_error(errno);
    *size = uint64_t(st.st_size);
    return 0;
}

int32_t fio_truncate(int fd) {
    for (;;) {
        if (ftruncate(fd, 0) == 0) return 0;
        if (errno != EINTR) return transfer_error(errno);
    }
}

int32_t fio_read_at(int fd, uint64_t offset, void* buffer, uint64_t count, uint64_t* done) {
    *done = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (*done < count) {
        const uint64_t at = offset + *done;
        if (at > uint64_t(offset_top)) return 0; // nothing lies that far out
        const uint64_t want = count - *done < piece_bytes ? count - *done : piece_bytes;
        const ssize_t n = pread(fd, bytes + *done, size_t(want), off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return transfer_error(errno);
        if (n == 0) return 0;
        *done += uint64_t(n);
    }
    return 0;
}

int32_t fio_write_at(int fd, uint64_t offset, const void* bytes, uint64_t count, uint64_t* done) {
    const fio_part part{bytes, size_t(count)};
    if (count > SIZE_MAX) return fio_failed;
    return fio_write_parts_at(fd, offset, &part, 1, done);
}

namespace {

int32_t write_parts(int fd, bool append, uint64_t offset, const fio_part* parts, int32_t part_count,
                    uint64_t* done) {
    *done = 0;
    constexpr int32_t max_vectors = 8;
    int32_t part = 0;
    size_t part_done = 0;
    while (part < part_count) {
        if (parts[part].count == part_done) {
            part++;
            part_done = 0;
            continue;
        }
        iovec vectors[max_vectors] = {};
        int32_t used = 0;
        uint64_t total = 0;
        for (int32_t p = part; p < part_count && used < max_vectors && total < piece_bytes; p++) {
            const size_t skip = p == part ? part_done : 0;
            size_t n = parts[p].count - skip;
            if (n == 0) continue;
            if (total + n > piece_bytes) n = size_t(piece_bytes - total);
            vectors[used].iov_base =
                const_cast<uint8_t*>(static_cast<const uint8_t*>(parts[p].bytes) + skip);
            vectors[used].iov_len = n;
            used++;
            total += n;
        }
        const uint64_t at = offset + *done;
        if (!append && (at + total > uint64_t(offset_top) || at + total < at)) return fio_failed;
        const ssize_t n =
            append ? writev(fd, vectors, used) : pwritev(fd, vectors, used, off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return transfer_error(errno);
        // A write that moves nothing would loop for ever: the disk is full.
        if (n == 0) return fio_failed;
        *done += uint64_t(n);
        size_t left = size_t(n);
        while (left > 0) {
            const size_t room = parts[part].count - part_done;
            const size_t take = left < room ? left : room;
            part_done += take;
            left -= take;
            if (part_done == parts[part].count) {
                part++;
                part_done = 0;
            }
        }
    }
    return 0;
}

} // namespace

int32_t fio_write_parts_at(int fd, uint64_t offset, const fio_part* parts, int32_t part_count,
                           uint64_t* done) {
    return write_parts(fd, false, offset, parts, part_count, done);
}

int32_t fio_append_parts(int fd, const fio_part* parts, int32_t part_count, uint64_t* done,
                         uint64_t* end) {
    *end = 0;
    const int32_t code = write_parts(fd, true, 0, parts, part_count, done);
    if (*done > 0) {
        const off_t at = lseek(fd, 0, SEEK_CUR);
        if (at >= 0) *end = uint64_t(at);
    }
    return code;
}

int32_t fio_share_claim(const fio_handle* handle, bool reads, bool writes, bool deny_read,
                        bool deny_write) {
    if (!handle->fd_reads) return 0;
    const int fd = handle->fd;
    const int64_t claims[4] = {claim_reads, claim_writes, claim_denies_read, claim_denies_write};
    const bool wanted[4] = {reads, writes, deny_read, deny_write};
    for (int i = 0; i < 4; i++) {
        if (wanted[i] && lock_call(fd, F_OFD_SETLK, F_RDLCK, claims[i], 1) != 0) {
            lock_call(fd, F_OFD_SETLK, F_UNLCK, claim_denies_write, 4);
            return fio_denied;
        }
    }
    // What each claim is refused by: reading by a denial of reading, and so on both ways.
    const int64_t opposite[4] = {claim_denies_read, claim_denies_write, claim_reads, claim_writes};
    for (int i = 0; i < 4; i++) {
        if (wanted[i] && byte_taken_by_other(fd, opposite[i])) {
            lock_call(fd, F_OFD_SETLK, F_UNLCK, claim_denies_write, 4);
            return fio_denied;
        }
    }
    return 0;
}

int32_t fio_lock_range(const fio_handle* handle, uint64_t first, uint64_t last) {
    int64_t start = 0, length = 0;
    if (!clip_range(first, last, &start, &length)) return 0;
    const short type = handle->fd_writes ? F_WRLCK : F_RDLCK;
    const int32_t code = lock_call(handle->fd, F_OFD_SETLK, type, start, length);
    if (code == 0) raise_generation();
    return code;
}

int32_t fio_unlock_range(const fio_handle* handle, uint64_t first, uint64_t last) {
    int64_t start = 0, length = 0;
    if (!clip_range(first, last, &start, &length)) return 0;
    return lock_call(handle->fd, F_OFD_SETLK, F_UNLCK, start, length);
}

int32_t fio_range_conflict(const fio_handle* handle, uint64_t first, uint64_t last, uint64_t limit,
                           bool writing, uint64_t* free_until) {
    *free_until = limit;
    if (first > range_top) return 0; // no lock reaches that far
    uint64_t end = limit < range_top ? limit : range_top;
    if (last > end) last = end;
    // Each look names one lock in the range; one beyond last shortens the range and looks again.
    for (;;) {
        struct flock lock = {};
        lock.l_type = writing ? F_WRLCK : F_RDLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = int64_t(first);
        lock.l_len = int64_t(end - first + 1);
        if (fcntl(handle->fd, F_OFD_GETLK, &lock) != 0) {
            if (errno == EINTR) continue;
            // Where locks cannot be asked about, none can be held either.
            *free_until = last;
            return 0;
        }
        if (lock.l_type == F_UNLCK) {
            *free_until = end;
            return 0;
        }
        if (uint64_t(lock.l_start) <= last) return fio_denied;
        end = uint64_t(lock.l_start) - 1;
    }
}
