// File and path helpers of the kvarn command (POSIX).
#include "translator/driver/file_util.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <strings.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool read_file(const std::string& path, std::string* contents) {
    // Only a regular file is read, so a folder or device fails; contents is cleared only once the
    // file is open and checked.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    contents->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A read cut short by a signal is retried; any other error fails with the bytes read so
        // far left in contents.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        contents->append(buffer, size_t(n));
    }
    close(fd);
    return true;
}

namespace {

bool write_all(int fd, const std::string& contents) {
    size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure so the loop cannot spin; a partial write
        // continues from where it stopped.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

} // namespace

bool write_file_replacing(const std::string& path, const std::string& contents, unsigned mode) {
    // A device or a pipe (/dev/null, a FIFO) is written to, never replaced by a file.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool ok = write_all(fd, contents);
        return close(fd) == 0 && ok;
    }
    // The temporary file sits in the target's folder, so rename replaces the target in one step
    // and a reader sees either the old file or the new one.
    std::string temp = path + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = write_all(fd, contents);
    // mkstemp creates the file with mode 0600; fchmod gives it the requested mode before it takes
    // the target's name.
    ok = ok && fchmod(fd, mode) == 0;
    // close is checked because a write error may only show there; the steps stop at the first
    // failure, and the temporary file is then removed.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}

// "a" gives ".", "/a" gives "/", and "/a/b" gives "/a".
std::string folder_of(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_name(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string without_bas_extension(const std::string& path) {
    const std::string name = base_name(path);
    // The name needs at least one character before the extension, so a file called ".bas" keeps
    // it.
    if (name.size() <= 4) return path;
    const std::string ending = name.substr(name.size() - 4);
    // Or-ing 0x20 lowers ASCII capitals, so "PROG.BAS" and "prog.Bas" both lose the extension.
    if (ending[0] != '.' || (ending[1] | 0x20) != 'b' || (ending[2] | 0x20) != 'a' ||
        (ending[3] | 0x20) != 's')
        return path;
    return path.substr(0, path.size() - 4);
}

std::string absolute_path(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buffer[PATH_MAX];
    // The result is not normalised; if the working folder cannot be read, the path is returned as
    // given.
    if (getcwd(buffer, sizeof buffer) == nullptr) return path;
    return std::string(buffer) + "/" + path;
}

bool is_regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // Matching device and inode means two names for one file, through links or "./", compare
    // equal; a missing file matches nothing.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string find_ignoring_case(const std::string& path) {
    struct stat st;
    // An existing path needs no scan; otherwise the first folder entry, in readdir order, whose
    // name equals the base name ignoring case is taken, and the path is returned unchanged if none
    // does.
    if (stat(path.c_str(), &st) == 0) return path;
    const std::string folder = folder_of(path);
    const std::string name = base_name(path);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return path;
    std::string found = path;
    while (const dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            // A path with no slash gets back a bare name, keeping the caller's form.
            found = (path.find('/') == std::string::npos ? "" : folder + "/") + entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

std::string file_identity(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return "-";
    // Size, modification time to the nanosecond, inode and device, so rewriting or replacing a
    // file normally changes its identity.
    return std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_dev);
}

uint64_t hash_bytes(const std::string& bytes, uint64_t seed) {
    // Each byte is xored in and the state multiplied; passing one result as the next seed chains
    // the hash over several strings.
    uint64_t h = seed;
    for (const char c : bytes) {
        h ^= uint8_t(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string hex64(uint64_t value) {
    char text[17];
    // Sixteen lowercase hex digits, zero-padded, plus the terminating NUL.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string make_temp_folder(const char* prefix) {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used when set and not empty; mkdtemp replaces the six X's and creates the folder
    // for its owner only.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return "";
    return pattern;
}

void remove_temp_folder(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (dir != nullptr) {
        // Entries are unlinked one level deep and then the folder is removed; failures are not
        // reported.
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") unlink((folder + "/" + name).c_str());
        }
        closedir(dir);
    }
    rmdir(folder.c_str());
}
