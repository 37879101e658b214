// BASIC file names to Linux paths: separators, the drive prefix and case-insensitive lookup.
//
// Old programs name their files in any case ("DATA.TXT", "data.txt") and expect one file. Each
// component that exists exactly is kept; otherwise the first entry of its folder (in byte order)
// that matches it ignoring ASCII case is used; a component with no match ends the lookup and the
// rest is kept as written, so a new file is created under the spelling the program gave.
#include "runtime/platform/file_io.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <strings.h>

namespace {

bool exists(const char* path) {
    struct stat st = {};
    return lstat(path, &st) == 0;
}

// Looks for name in the folder dir (a path, "" for the working folder); copies the matching
// entry's name into found.
bool find_ignoring_case(const char* dir, const char* name, char* found, size_t capacity) {
    DIR* folder = opendir(dir[0] ? dir : ".");
    if (!folder) return false;
    bool any = false;
    while (const dirent* entry = readdir(folder)) {
        if (strcasecmp(entry->d_name, name) != 0) continue;
        if (any && std::strcmp(entry->d_name, found) >= 0) continue;
        if (std::strlen(entry->d_name) >= capacity) continue;
        std::strcpy(found, entry->d_name);
        any = true;
    }
    closedir(folder);
    return any;
}

// Rewrites each component of path in place where only another case exists. Replacement names
// have the same length in bytes (ASCII case folding), so the path keeps its length.
void resolve_case(char* path) {
    char* start = path;
    if (*start == '/') start++;
    while (*start) {
        char* end = std::strchr(start, '/');
        const char saved = end ? *end : '\0';
        if (end) *end = '\0';
        const bool special = std::strcmp(start, ".") == 0 || std::strcmp(start, "..") == 0;
        if (!special && start[0] && !exists(path)) {
            char found[256] = {};
            // The folder part is the path up to the component, without its last slash.
            char dir[fio_path_capacity] = {};
            const size_t dir_len = size_t(start - path);
            std::memcpy(dir, path, dir_len);
            if (dir_len > 1) dir[dir_len - 1] = '\0';
            if (!find_ignoring_case(dir, start, found, sizeof found) ||
                std::strlen(found) != std::strlen(start)) {
                if (end) *end = saved;
                return;
            }
            std::memcpy(start, found, std::strlen(found));
        }
        if (!end) return;
        *end = saved;
        start = end + 1;
    }
}

} // namespace

int32_t fio_map_name(const uint8_t* name, size_t len, char* path, size_t capacity) {
    if (len > 0 && std::memchr(name, 0, len)) return fio_bad_name;
    const uint8_t drive = len >= 2 ? uint8_t(name[0] | 0x20) : 0;
    if (len >= 2 && name[1] == ':' && drive >= 'a' && drive <= 'z') {
        if (drive != 'c') return fio_device;
        name += 2;
        len -= 2;
    }
    if (len + 1 > capacity) return fio_bad_name;
    for (size_t i = 0; i < len; i++)
        path[i] = name[i] == '\\' ? '/' : char(name[i]);
    path[len] = '\0';
    resolve_case(path);
    return 0;
}
