// The CHAIN name split, the user's argument text split into an argument vector, and the form of
// a hand-over file name.
#include "runtime/system/chain.h"

#include <cctype>
#include <cstring>

namespace {

bool is_separator(uint8_t c) {
    return c == '/' || c == '\\';
}

// ".bas" or ".exe" in any case at i, ending the name or followed by a blank.
bool known_extension_at(const uint8_t* name, size_t length, size_t i, bool* is_source) {
    if (name[i] != '.' || i + 4 > length) return false;
    if (i + 4 < length && name[i + 4] != ' ') return false;
    char ext[4] = {};
    for (size_t k = 0; k < 3; k++)
        ext[k] = char(std::toupper(name[i + 1 + k]));
    *is_source = std::strcmp(ext, "BAS") == 0;
    return *is_source || std::strcmp(ext, "EXE") == 0;
}

bool copy_text(char* target, size_t capacity, const uint8_t* text, size_t length) {
    if (length >= capacity) return false;
    std::memcpy(target, text, length);
    target[length] = '\0';
    return true;
}

} // namespace

bool chain_split_name(const uint8_t* name, size_t length, chain_name_parts* parts) {
    *parts = {};
    if (length == 0 || std::memchr(name, 0, length)) return false;
    // The program part ends at the first known extension that ends the name or a word (so a
    // point in a folder name, as in "./prog2.bas", is never taken for one), else at the first
    // blank after the first character.
    size_t program_end = length;
    size_t arguments_start = length;
    bool is_source = false;
    bool has_extension = false;
    for (size_t i = 0; i < length; i++)
        if (known_extension_at(name, length, i, &is_source)) {
            program_end = i;
            has_extension = true;
            break;
        }
    if (has_extension) {
        arguments_start = program_end + 4 < length ? program_end + 5 : length;
    } else {
        for (size_t i = 1; i < length; i++)
            if (name[i] == ' ') {
                program_end = i;
                arguments_start = i + 1;
                break;
            }
    }
    size_t base_start = 0;
    for (size_t i = 0; i < program_end; i++)
        if (is_separator(name[i])) base_start = i + 1;
    const size_t base_length = program_end - base_start;
    if (base_length == 0) return false;
    if (!copy_text(parts->folder, sizeof parts->folder, name, base_start) ||
        !copy_text(parts->program, sizeof parts->program, name + base_start, base_length) ||
        !copy_text(parts->arguments, sizeof parts->arguments, name + arguments_start,
                   length - arguments_start))
        return false;
    // The source keeps the extension as it was written; without one it is ".bas".
    const uint8_t* extension =
        has_extension && is_source ? name + program_end : reinterpret_cast<const uint8_t*>(".bas");
    if (base_length + 4 >= sizeof parts->source) return false;
    std::memcpy(parts->source, parts->program, base_length);
    std::memcpy(parts->source + base_length, extension, 4);
    parts->source[base_length + 4] = '\0';
    return true;
}

int32_t chain_split_arguments(const char* text, char* storage, size_t storage_size,
                              const char** words, int32_t max_arguments) {
    int32_t count = 0;
    size_t at = 0;
    const char* p = text;
    while (*p) {
        if (*p == ' ') {
            p++;
            continue;
        }
        if (count == max_arguments) return -1;
        words[count++] = storage + at;
        bool quoted = false;
        while (*p && (quoted || *p != ' ')) {
            if (*p == '"') {
                quoted = !quoted;
            } else {
                if (at + 1 >= storage_size) return -1;
                storage[at++] = *p;
            }
            p++;
        }
        if (at >= storage_size) return -1;
        storage[at++] = '\0';
    }
    return count;
}

bool chain_file_name_valid(const char* name, size_t length) {
    if (length != chain_file_name_length || std::memcmp(name, "chain", 5) != 0 ||
        std::memcmp(name + 8, ".tmp", 4) != 0)
        return false;
    for (size_t i = 5; i < 8; i++)
        if (name[i] < '0' || name[i] > '9') return false;
    return name[5] != '0';
}
