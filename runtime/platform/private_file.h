// Small private files handed from one process of this runtime to the next: created only where no
// file of that name exists, read only when nobody else could have written them.
//
// Invariants:
// - Creation never opens an existing file and never follows a symbolic link; the new file is
//   close-on-exec and readable and writable by its owner alone (0600).
// - Reading refuses anything but a regular file owned by this user that group and others cannot
//   write, and never reads more than the caller's bound; a refused file is not read at all.
#pragma once

#include <cstddef>
#include <cstdint>

// Creates path and writes bytes into it whole. 0 on success, the errno value otherwise (EEXIST
// when the name is taken); a file made but not written whole is removed again.
int private_file_create(const char* path, const uint8_t* bytes, size_t count);

// Reads path whole into a new buffer (free it with std::free). False, with nothing allocated,
// when the file is missing, a link, not regular, owned by another user, writable by group or
// others, longer than max_bytes, or cannot be read whole.
bool private_file_read(const char* path, size_t max_bytes, uint8_t** bytes, size_t* count);

// Moves a file to a new path that must not exist yet: a rename, or across file systems a
// private copy followed by removal of the original. 0 on success, else the errno value (EEXIST
// when target_path is taken); on failure the original stays where it was.
int private_file_move(const char* path, const char* target_path);

// Finds a regular file that this user may execute in folder whose name equals name ignoring
// case (an exact match first) and writes its path with every symbolic link resolved, the path
// the started program reads as its own. False when there is none or the path does not fit.
bool find_executable(const char* folder, const char* name, char* path, size_t capacity);
