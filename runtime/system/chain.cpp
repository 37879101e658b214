// CHAIN: the hand-over file is written in the working folder and moved, in this process, to the
// folder where the next program will look for it (the folder its executable really lives in,
// behind any symbolic link); up to three attempts start the target: from the target's folder,
// from this program's folder, and from this program's folder after the translator has built it
// there. A started target ends this program as a No in the error dialog does; when nothing
// starts, the hand-over file is deleted and the statement fails with 53.
#include "runtime/system/chain.h"

#include "runtime/core/timer_rest.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/files/file_errors.h"
#include "runtime/files/file_table.h"
#include "runtime/platform/child_process.h"
#include "runtime/platform/console_io.h"
#include "runtime/platform/file_io.h"
#include "runtime/platform/private_file.h"
#include "runtime/platform/process.h"
#include "runtime/system/chain_file.h"
#include "runtime/system/timing.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t error_unavailable_when_hosted = 262;
constexpr size_t path_capacity = 4096;
constexpr int32_t max_arguments = 256;
constexpr int32_t file_numbers = 900; // 100 .. 999

// Where the hand-over file is now: its folder and its 12-character name.
struct handover {
    char folder[path_capacity];
    char name[chain_file_name_length + 1];
};

bool join(char* path, const char* folder, const char* name) {
    const size_t length = strlen(folder);
    const bool slash = length > 0 && folder[length - 1] == '/';
    const int n = snprintf(path, path_capacity, "%s%s%s", folder, slash ? "" : "/", name);
    return n > 0 && size_t(n) < path_capacity;
}

// The first number to try: the fraction of TIMER (to a thousandth) times 999, at least 100.
int32_t first_file_number() {
    const double seconds = timer_seconds(0.001, true);
    const int32_t n = int32_t(std::lround((seconds - std::floor(seconds)) * 999));
    return n < 100 ? 100 : n > 999 ? 999 : n;
}

// n is 100 .. 999.
void file_name(char* name, int32_t n) {
    char text[24];
    snprintf(text, sizeof text, "chain%03d.tmp", n % 1000);
    memcpy(name, text, chain_file_name_length + 1);
}

// Writes the file under the first free name from the clock's number on; false when none could be
// made.
bool write_handover(handover& h, const uint8_t* bytes, size_t count) {
    const int32_t first = first_file_number();
    for (int32_t k = 0; k < file_numbers; k++) {
        file_name(h.name, 100 + (first - 100 + k) % file_numbers);
        char path[path_capacity];
        if (!join(path, h.folder, h.name)) return false;
        const int error = private_file_create(path, bytes, count);
        if (error == 0) return true;
        if (error != EEXIST) return false;
    }
    return false;
}

bool same_folder(const char* a, const char* b) {
    uint64_t device_a = 0, inode_a = 0, device_b = 0, inode_b = 0;
    return fs_kind(a, &device_a, &inode_a) == 1 && fs_kind(b, &device_b, &inode_b) == 1 &&
           device_a == device_b && inode_a == inode_b;
}

// Moves the file into folder, under another free number when its name is taken there; true when
// it is there. A failed move leaves it where it was.
bool move_handover(handover& h, const char* folder) {
    if (same_folder(h.folder, folder)) return true;
    char from[path_capacity];
    if (!join(from, h.folder, h.name)) return false;
    const int32_t first = atoi(h.name + 5);
    for (int32_t k = 0; k < file_numbers; k++) {
        char name[chain_file_name_length + 1];
        file_name(name, 100 + (first - 100 + k) % file_numbers);
        char to[path_capacity];
        if (!join(to, folder, name)) return false;
        const int error = private_file_move(from, to);
        if (error == EEXIST) continue;
        if (error != 0) return false;
        snprintf(h.folder, sizeof h.folder, "%s", folder);
        memcpy(h.name, name, sizeof name);
        return true;
    }
    return false;
}

void delete_handover(const handover& h) {
    char path[path_capacity];
    if (join(path, h.folder, h.name)) fs_delete_file(path);
}

struct launch {
    const char* words[max_arguments + 2];
    int32_t count; // user arguments
    char tag_argument[chain_tag_length + chain_file_name_length + 1];
};

// Starts the program found as name in folder with the user's arguments and the hand-over ending.
// The program takes the file over in the folder it really lives in (where its own path leads once
// every link is followed), so the file goes there first; when it cannot, the started program
// would never find it, and it is deleted. The pid, or -1 when there is no such program or it
// could not start (the file then stays for the next attempt).
long start_program(launch& l, const char* folder, const char* name, handover& h) {
    char path[path_capacity];
    if (!find_executable(folder, name, path, sizeof path)) return -1;
    if (!flush_all_files()) return -1;
    // The started program writes to the same output: what this one printed goes first.
    console_out_flush();
    char home[path_capacity];
    snprintf(home, sizeof home, "%s", path);
    char* slash = strrchr(home, '/');
    if (!slash) return -1;
    slash[slash == home ? 1 : 0] = '\0';
    const bool moved = move_handover(h, home);
    snprintf(l.tag_argument, sizeof l.tag_argument, "%s%s", chain_tag, h.name);
    l.words[0] = path;
    l.words[l.count + 1] = l.tag_argument;
    l.words[l.count + 2] = nullptr;
    const long pid = spawn_process(path, l.words, false);
    if (pid > 0 && !moved) delete_handover(h);
    return pid;
}

// The translator, when this program's folder has one, builds the target from its source there.
// The output is named outright: the translator is started by its resolved path (a link to it
// in this folder is the usual case), so "the folder it was called from" would be its own.
void run_translator(const char* program_folder, const char* folder, const char* source,
                    const char* program) {
    char translator[path_capacity];
    char source_path[path_capacity];
    char output[path_capacity];
    if (!find_executable(program_folder, chain_translator_name, translator, sizeof translator) ||
        !join(source_path, folder, source) || !join(output, program_folder, program))
        return;
    // A console program's target is built as a console program too, so it can run where this
    // one runs (no display needed).
    const char* const windowed[] = {translator, "-c", "-o", output, source_path, nullptr};
    const char* const console[] = {translator, "-c",        "--console", "-o",
                                   output,     source_path, nullptr};
    const char* const* argv = options.console_only ? console : windowed;
    const long pid = spawn_process(translator, argv, false);
    if (pid > 0) wait_process(pid);
}

bool program_folder_of_this(char* folder) {
    if (!executable_path(folder, path_capacity)) return false;
    char* slash = strrchr(folder, '/');
    if (!slash) return false;
    slash[slash == folder ? 1 : 0] = '\0';
    return true;
}

// The three attempts; the pid of the started program, or -1.
long start_target(const chain_name_parts& parts, const char* folder, launch& l, handover& h) {
    long pid = start_program(l, folder, parts.program, h);
    if (pid > 0) return pid;
    char program_folder[path_capacity];
    if (!program_folder_of_this(program_folder)) return -1;
    pid = start_program(l, program_folder, parts.program, h);
    if (pid > 0) return pid;
    run_translator(program_folder, folder, parts.source, parts.program);
    return start_program(l, program_folder, parts.program, h);
}

// The target's folder as a Linux path: the name's folder part mapped, or the working folder.
bool target_folder(const chain_name_parts& parts, char* folder) {
    if (parts.folder[0] == '\0') return fs_current_dir(folder, path_capacity);
    const auto* text = reinterpret_cast<const uint8_t*>(parts.folder);
    return fio_map_name(text, strlen(parts.folder), folder, path_capacity) == 0;
}

} // namespace

void chain_statement(const rt_str* name) {
    if (pending_error.load()) return;
    if (options.hosted_mode) {
        raise_error(error_unavailable_when_hosted);
        return;
    }
    static chain_name_parts parts;
    static char folder[path_capacity];
    static char argument_storage[sizeof parts.arguments + max_arguments];
    static launch l;
    static handover h;
    if (!name || name->len <= 0 || !chain_split_name(name->data, size_t(name->len), &parts) ||
        !target_folder(parts, folder)) {
        raise_error(error_file_not_found);
        return;
    }
    l.count = chain_split_arguments(parts.arguments, argument_storage, sizeof argument_storage,
                                    l.words + 1, max_arguments);
    if (l.count < 0) {
        raise_error(error_file_not_found);
        return;
    }
    uint8_t* bytes = nullptr;
    size_t count = 0;
    if (!fs_current_dir(h.folder, sizeof h.folder)) {
        raise_error(error_path_file_access);
        return;
    }
    if (!chain_file_build(h.folder, &bytes, &count)) {
        raise_error(error_out_of_memory);
        return;
    }
    const bool written = write_handover(h, bytes, count);
    free(bytes);
    if (!written) {
        raise_error(error_path_file_access);
        return;
    }
    const long pid = start_target(parts, folder, l, h);
    if (pid <= 0) {
        delete_handover(h);
        raise_error(error_file_not_found);
        return;
    }
    reap_process_later(pid);
    exit_requested.store(1);
    timer_nudge();
    park_program_thread();
}
