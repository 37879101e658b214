// Directory search with DOS patterns, and the 8.3 names a DOS listing shows.
//
// A listing is read whole before anyone acts on it (KILL deletes from it), sorted so that a
// listing comes out the same on every run. Short names are made up the way the other system
// made them: a name that already fits 8.3 keeps itself; a longer one takes a "~n" tail whose n is
// unique among the short names of this listing.
#include "runtime/platform/file_io.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 32) : c;
}

bool match_from(const char* p, const char* n) {
    for (; *p; p++) {
        if (*p == '*') {
            while (p[1] == '*')
                p++;
            if (!p[1]) return true;
            for (const char* rest = n; *rest; rest++)
                if (match_from(p + 1, rest)) return true;
            // A pattern ending in ".*" also matches a name without any extension.
            return std::strcmp(p + 1, ".*") == 0 && !std::strchr(n, '.');
        }
        if (!*n) return std::strcmp(p, ".*") == 0 || std::strcmp(p, ".") == 0;
        if (*p != '?' && upper(*p) != upper(*n)) return false;
        n++;
    }
    return *n == '\0';
}

int entry_order(const void* a, const void* b) {
    const auto* x = static_cast<const dir_entry*>(a);
    const auto* y = static_cast<const dir_entry*>(b);
    const bool x_dots = std::strcmp(x->name, ".") == 0 || std::strcmp(x->name, "..") == 0;
    const bool y_dots = std::strcmp(y->name, ".") == 0 || std::strcmp(y->name, "..") == 0;
    if (x_dots != y_dots) return x_dots ? -1 : 1;
    const int by_case = strcasecmp(x->name, y->name);
    return by_case != 0 ? by_case : std::strcmp(x->name, y->name);
}

bool short_char_ok(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u > 32 && u < 127 && !std::strchr("\"*+,./:;<=>?[\\]|", c);
}

// A name that fits 8.3 as it stands: one optional point, 1-8 characters before it, at most 3
// after, nothing that DOS refuses.
bool fits_short(const char* name) {
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return true;
    const char* dot = std::strchr(name, '.');
    const size_t base = dot ? size_t(dot - name) : std::strlen(name);
    if (base == 0 || base > 8) return false;
    if (dot && (std::strchr(dot + 1, '.') || std::strlen(dot + 1) > 3)) return false;
    for (const char* c = name; *c; c++)
        if (c != dot && !short_char_ok(*c)) return false;
    return true;
}

void copy_upper(char* out, const char* name) {
    size_t i = 0;
    for (; name[i]; i++)
        out[i] = upper(name[i]);
    out[i] = '\0';
}

bool short_taken(const dir_listing* listing, int32_t before, const char* candidate) {
    for (int32_t i = 0; i < listing->count; i++)
        if (i != before && listing->entries[i].short_name[0] &&
            std::strcmp(listing->entries[i].short_name, candidate) == 0)
            return true;
    return false;
}

void make_short(const dir_listing* listing, int32_t index, char* out) {
    const char* name = listing->entries[index].name;
    const char* dot = std::strrchr(name, '.');
    if (dot == name) dot = nullptr;
    char base[9] = {};
    size_t base_len = 0;
    for (const char* c = name; *c && c != dot && base_len < 6; c++)
        if (short_char_ok(*c)) base[base_len++] = upper(*c);
    if (base_len == 0) base[base_len++] = '_';
    char ext[4] = {};
    size_t ext_len = 0;
    for (const char* c = dot ? dot + 1 : ""; *c && ext_len < 3; c++)
        if (short_char_ok(*c)) ext[ext_len++] = upper(*c);
    for (int n = 1; n < 1000000; n++) {
        char tail[9] = {};
        const int tail_len = std::snprintf(tail, sizeof tail, "~%d", n);
        const size_t keep = base_len + size_t(tail_len) > 8 ? 8 - size_t(tail_len) : base_len;
        std::snprintf(out, 13, "%.*s%s%s%s", int(keep), base, tail, ext_len ? "." : "", ext);
        if (!short_taken(listing, index, out)) return;
    }
}

} // namespace

bool dos_pattern_match(const char* pattern, const char* name) {
    if (std::strcmp(pattern, "*.*") == 0) return true;
    return match_from(pattern, name);
}

int32_t dir_search(const char* dir, const char* pattern, dir_listing* listing) {
    *listing = dir_listing{nullptr, 0};
    DIR* folder = opendir(dir[0] ? dir : ".");
    if (!folder) return fs_path_not_found;
    int32_t capacity = 0;
    while (const dirent* entry = readdir(folder)) {
        if (std::strlen(entry->d_name) >= sizeof(dir_entry::name)) continue;
        if (!dos_pattern_match(pattern, entry->d_name)) continue;
        if (listing->count == capacity) {
            capacity = capacity ? capacity * 2 : 16;
            void* grown = std::realloc(listing->entries, size_t(capacity) * sizeof(dir_entry));
            if (!grown) break;
            listing->entries = static_cast<dir_entry*>(grown);
        }
        dir_entry& out = listing->entries[listing->count++];
        out = dir_entry{};
        std::strcpy(out.name, entry->d_name);
        struct stat st = {};
        out.is_dir = fstatat(dirfd(folder), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    closedir(folder);
    if (listing->count > 1)
        std::qsort(listing->entries, size_t(listing->count), sizeof(dir_entry), entry_order);
    return 0;
}

void dir_listing_free(dir_listing* listing) {
    std::free(listing->entries);
    *listing = dir_listing{nullptr, 0};
}

void dir_short_names(dir_listing* listing) {
    // Names that fit first, so a made-up name never takes the place of a real one.
    for (int32_t i = 0; i < listing->count; i++) {
        dir_entry& e = listing->entries[i];
        e.short_name[0] = '\0';
        if (fits_short(e.name)) copy_upper(e.short_name, e.name);
    }
    for (int32_t i = 0; i < listing->count; i++)
        if (!listing->entries[i].short_name[0])
            make_short(listing, i, listing->entries[i].short_name);
}
