// Small file and path helpers of the kvarn command. Writes that replace a file go through a
// temporary file in the same folder and a rename, so a reader (or a program being started) never
// sees half a file, and two builds of the same program at once leave one whole result.
#pragma once

#include <cstdint>
#include <string>

bool read_file(const std::string& path, std::string* contents);
// Writes contents to path through a temporary file and rename; mode is the new file's mode. A path
// that names a device or a pipe is written to in place.
bool write_file_replacing(const std::string& path, const std::string& contents, unsigned mode);

// "a/b/c.bas" -> "a/b"; "c.bas" -> "."; "/c" -> "/".
std::string folder_of(const std::string& path);
// "a/b/c.bas" -> "c.bas".
std::string base_name(const std::string& path);
// The name without a final ".bas" in any case: "a/PROG.BAS" -> "a/PROG". Unchanged otherwise.
std::string without_bas_extension(const std::string& path);
// The absolute form of path (made from the working folder; nothing resolved).
std::string absolute_path(const std::string& path);

bool is_regular_file(const std::string& path);
// True when both paths exist and name one file.
bool same_file(const std::string& a, const std::string& b);
// The path itself when it names a file; otherwise the one file of its folder whose name matches
// its last component ignoring case (old programs name "PROG2.BAS" as "prog2.bas" and the other
// way round); otherwise the path unchanged.
std::string find_ignoring_case(const std::string& path);
// Size, modification time, inode and device of a file as text ("-" when it does not exist): what a
// build stamp keeps of a file too large to hash each time.
std::string file_identity(const std::string& path);

// A 64-bit FNV-1a hash, continued from seed, as 16 hexadecimal digits.
uint64_t hash_bytes(const std::string& bytes, uint64_t seed = 0xcbf29ce484222325ull);
std::string hex64(uint64_t value);

// A new private folder under $TMPDIR (or /tmp); empty on failure.
std::string make_temp_folder(const char* prefix);
// Removes a folder made by make_temp_folder with the files directly inside it.
void remove_temp_folder(const std::string& folder);
