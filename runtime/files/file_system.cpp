// KILL, NAME, CHDIR, MKDIR, RMDIR, FILES and the existence tests over the platform layer.
//
// KILL of a name with "*" or "?" reads the whole listing before deleting anything, skips folders,
// and stops at the first file it may not delete (files deleted before stay deleted, as on the old
// system); a name without them is found as OPEN finds it and deletes that one file. A file any
// program of this runtime has open is neither deleted (55) nor renamed (75), and a read-only file
// is not deleted (55). NAME to the same file under another case changes the case.
#include "runtime/files/file_system.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/files/file_errors.h"
#include "runtime/files/file_table.h"
#include "runtime/numbers/number_text.h"
#include "runtime/screen/image.h"
#include "runtime/screen/page_access.h"
#include "runtime/screen/text_output.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t error_unavailable_hosted = 262;

// Maps a BASIC name, raising the mapping's error; false when the statement stops.
bool map_bytes(const uint8_t* bytes, size_t len, char* path, int32_t not_found_error) {
    const int32_t code = fio_map_name(bytes, len, path, fio_path_capacity);
    if (code == 0) return true;
    raise_error(code == fio_device     ? error_device_unavailable
                : code == fio_bad_name ? error_bad_file_name
                                       : not_found_error);
    return false;
}

bool map_name(const rt_str* name, char* path, int32_t not_found_error) {
    const bool has_bytes = name && name->data && name->len > 0;
    return map_bytes(has_bytes ? name->data : nullptr, has_bytes ? size_t(name->len) : 0, path,
                     not_found_error);
}

// Splits path into its folder (with the last "/", or "" for the working folder) and its last
// component; the folder is returned, the component's start given in *rest.
void split_path(char* path, char* folder, const char** rest) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        folder[0] = '\0';
        *rest = path;
        return;
    }
    const size_t len = size_t(slash - path) + 1;
    std::memcpy(folder, path, len);
    folder[len] = '\0';
    *rest = slash + 1;
}

bool is_open_here(const char* path) {
    uint64_t device = 0, inode = 0;
    return fs_kind(path, &device, &inode) >= 0 && file_identity_open(device, inode);
}

bool has_wildcards(const rt_str* name) {
    for (int32_t i = 0; name && name->data && i < name->len; i++)
        if (name->data[i] == '*' || name->data[i] == '?') return true;
    return false;
}

// Deletes one file; false with the error raised.
bool delete_one(const char* path) {
    if (is_open_here(path)) {
        raise_error(error_file_already_open);
        return false;
    }
    const int32_t code = fs_delete_unless_open(path);
    if (code == fs_ok) return true;
    raise_error(code == fs_denied || code == fs_in_use ? error_file_already_open
                                                       : error_file_not_found);
    return false;
}

// The name given, up to its last "\", "/" or drive colon, cut off.
void last_component(const rt_str* name, const uint8_t** start, size_t* len) {
    size_t from = 0;
    const size_t n = name && name->data && name->len > 0 ? size_t(name->len) : 0;
    for (size_t i = 0; i < n; i++)
        if (name->data[i] == '\\' || name->data[i] == '/' || name->data[i] == ':') from = i + 1;
    *start = n ? name->data + from : nullptr;
    *len = n - from;
}

// When new_path, found ignoring case, is the old file itself, NAME changes only the case: the
// last component becomes the name as given.
void keep_given_case(const char* old_path, const rt_str* new_name, char* new_path) {
    uint64_t old_device = 0, old_inode = 0, new_device = 0, new_inode = 0;
    if (fs_kind(old_path, &old_device, &old_inode) != 0 ||
        fs_kind(new_path, &new_device, &new_inode) != 0 || old_device != new_device ||
        old_inode != new_inode)
        return;
    const uint8_t* given = nullptr;
    size_t len = 0;
    last_component(new_name, &given, &len);
    char* slash = std::strrchr(new_path, '/');
    char* rest = slash ? slash + 1 : new_path;
    if (len == 0 || size_t(rest - new_path) + len >= fio_path_capacity) return;
    std::memcpy(rest, given, len);
    rest[len] = '\0';
}

void print_text(const char* text, int32_t newline, bool fit_check) {
    const int32_t mark = temp_mark_now();
    rt_str* s = str_from_cstring(text);
    if (fit_check) print_fit_check(s);
    print_string(s, newline);
    temp_release(mark, 0);
}

void print_current_dir() {
    char dir[fio_path_capacity] = {};
    if (!fs_current_dir(dir, sizeof dir)) {
        raise_error(error_illegal_function_call);
        return;
    }
    for (char* c = dir; *c; c++)
        if (*c >= 'a' && *c <= 'z') *c = char(*c - 32);
    print_text(dir, 1, false);
}

} // namespace

void files_entry_text(const char* short_name, bool is_dir, char* out) {
    const size_t len = std::strlen(short_name);
    char field[13] = {};
    if (len > 11) {
        std::snprintf(out, 19, "%.12s%s", short_name, is_dir ? "<DIR> " : "      ");
        return;
    }
    std::memset(field, ' ', 12);
    std::memcpy(field, short_name, len);
    // A point at the very start is "." or "..", not an extension.
    const char* dot = std::strchr(field, '.');
    const size_t p = dot ? size_t(dot - field) : 12;
    if (p >= 1 && p < 8) {
        char ext[4] = {};
        std::memcpy(ext, field + p, 4);
        std::memset(field + p, ' ', 12 - p);
        std::memcpy(field + 8, ext, 4);
    }
    std::snprintf(out, 19, "%.12s%s", field, is_dir ? "<DIR> " : "      ");
}

void kill_statement(const rt_str* pattern) {
    if (pending_error.load() != 0) return;
    char path[fio_path_capacity] = {};
    if (!map_name(pattern, path, error_file_not_found)) return;
    if (!has_wildcards(pattern)) {
        uint64_t device = 0, inode = 0;
        if (fs_kind(path, &device, &inode) != 0)
            raise_error(error_file_not_found);
        else
            delete_one(path);
        return;
    }
    char folder[fio_path_capacity] = {};
    const char* name_pattern = nullptr;
    split_path(path, folder, &name_pattern);
    dir_listing listing{};
    if (dir_search(folder, name_pattern, &listing) != 0) {
        raise_error(error_file_not_found);
        return;
    }
    int32_t deleted = 0;
    for (int32_t i = 0; i < listing.count; i++) {
        const dir_entry& e = listing.entries[i];
        if (e.is_dir) continue;
        char full[fio_path_capacity + 256] = {};
        std::snprintf(full, sizeof full, "%s%s", folder, e.name);
        if (!delete_one(full)) break;
        deleted++;
    }
    dir_listing_free(&listing);
    if (deleted == 0 && pending_error.load() == 0) raise_error(error_file_not_found);
}

void name_statement(const rt_str* old_name, const rt_str* new_name) {
    if (pending_error.load() != 0) return;
    char old_path[fio_path_capacity] = {};
    char new_path[fio_path_capacity] = {};
    if (!map_name(old_name, old_path, error_file_not_found)) return;
    if (!map_name(new_name, new_path, error_file_not_found)) return;
    keep_given_case(old_path, new_name, new_path);
    if (is_open_here(old_path)) {
        raise_error(error_path_file_access);
        return;
    }
    switch (fs_rename_unless_open(old_path, new_path)) {
    case fs_ok:
        return;
    case fs_not_found:
    case fs_path_not_found:
        raise_error(error_file_not_found);
        return;
    case fs_bad_name:
        raise_error(error_bad_file_name);
        return;
    case fs_denied:
    case fs_exists:
    case fs_in_use:
        raise_error(error_path_file_access);
        return;
    default:
        raise_error(error_illegal_function_call);
    }
}

void chdir_statement(const rt_str* path) {
    if (pending_error.load() != 0) return;
    char mapped[fio_path_capacity] = {};
    if (!map_name(path, mapped, error_path_not_found)) return;
    if (fs_change_dir(mapped) != fs_ok) raise_error(error_path_not_found);
}

void mkdir_statement(const rt_str* path) {
    if (pending_error.load() != 0) return;
    if (options.hosted_mode) {
        raise_error(error_unavailable_hosted);
        return;
    }
    char mapped[fio_path_capacity] = {};
    if (!map_name(path, mapped, error_path_not_found)) return;
    const int32_t code = fs_make_dir(mapped);
    if (code != fs_ok)
        raise_error(code == fs_exists ? error_path_file_access : error_path_not_found);
}

void rmdir_statement(const rt_str* path) {
    if (pending_error.load() != 0) return;
    char mapped[fio_path_capacity] = {};
    if (!map_name(path, mapped, error_path_not_found)) return;
    const int32_t code = fs_remove_dir(mapped);
    if (code != fs_ok)
        raise_error(code == fs_not_empty ? error_path_file_access : error_path_not_found);
}

void files_statement(const rt_str* pattern, int32_t given) {
    if (pending_error.load() != 0) return;
    if (options.hosted_mode) {
        raise_error(error_unavailable_hosted);
        return;
    }
    char text[fio_path_capacity] = {};
    const int32_t len = given && pattern && pattern->data ? pattern->len : 0;
    if (len > int32_t(sizeof text) - 2) {
        raise_error(error_bad_file_name);
        return;
    }
    if (len > 0) std::memcpy(text, pattern->data, size_t(len));
    if (len == 0 || text[len - 1] == '\\' || text[len - 1] == '/') text[len] = '*';
    char path[fio_path_capacity] = {};
    if (!map_bytes(reinterpret_cast<const uint8_t*>(text), std::strlen(text), path,
                   error_file_not_found))
        return;
    print_current_dir();
    if (pending_error.load() != 0) return;
    char folder[fio_path_capacity] = {};
    const char* name_pattern = nullptr;
    split_path(path, folder, &name_pattern);
    dir_listing listing{};
    if (dir_search(folder, name_pattern, &listing) != 0 || listing.count == 0) {
        dir_listing_free(&listing);
        raise_error(error_file_not_found);
        return;
    }
    dir_short_names(&listing);
    for (int32_t i = 0; i < listing.count && pending_error.load() == 0; i++) {
        char entry[19] = {};
        files_entry_text(listing.entries[i].short_name, listing.entries[i].is_dir, entry);
        print_text(entry, 0, true);
    }
    dir_listing_free(&listing);
    if (pending_error.load() != 0) return;
    const uint64_t free_bytes = fs_free_bytes(folder);
    if (shared_load(write_image()->cursor_x) != 1) print_text("", 1, false);
    const int32_t mark = temp_mark_now();
    rt_str* figure =
        str_of_int64(int64_t(free_bytes > uint64_t(INT64_MAX) ? INT64_MAX : free_bytes));
    print_string(str_concat(figure, str_from_cstring(" Bytes free")), 1);
    temp_release(mark, 0);
}

// 1 for a folder, 0 for anything else, -1 when the name does not exist or cannot be mapped.
static int32_t name_kind(const rt_str* name) {
    char path[fio_path_capacity] = {};
    const bool has_bytes = name && name->data && name->len > 0;
    if (fio_map_name(has_bytes ? name->data : nullptr, has_bytes ? size_t(name->len) : 0, path,
                     sizeof path) != 0)
        return -1;
    uint64_t device = 0, inode = 0;
    const int32_t kind = fs_kind(path, &device, &inode);
    return kind >= 0 ? kind : -1;
}

int32_t file_exists(const rt_str* name) {
    if (pending_error.load() != 0) return 0;
    return name_kind(name) == 0 ? -1 : 0;
}

int32_t dir_exists(const rt_str* name) {
    if (pending_error.load() != 0) return 0;
    return name_kind(name) == 1 ? -1 : 0;
}
