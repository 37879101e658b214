// Build stamps of kvarn --run.
#include "translator/driver/build_stamp.h"

#include "translator/driver/file_util.h"

// The stamp is a hidden file in the output's folder: "/a/b/prog" gives "/a/b/.prog.kvarn-stamp",
// and a bare "prog" gives "./.prog.kvarn-stamp".
std::string stamp_path_for(const std::string& output) {
    return folder_of(output) + "/." + base_name(output) + ".kvarn-stamp";
}

std::string build_key(const build_config& config, const std::string& cpp) {
    // Each hash seeds the next, so the key changes when any part changes; a file that cannot be
    // stat'ed contributes "-".
    uint64_t h = hash_bytes(cpp);
    h = hash_bytes(config.identity, h);
    h = hash_bytes(file_identity(config.library), h);
    h = hash_bytes(file_identity(config.prelude + ".gch"), h);
    h = hash_bytes(file_identity("/proc/self/exe"), h);
    return hex64(h);
}

bool stamp_is_current(const std::string& output, const std::string& key) {
    std::string text;
    if (!read_file(stamp_path_for(output), &text)) return false;
    return text == key + "\n" + file_identity(output) + "\n";
}

void write_stamp(const std::string& output, const std::string& key) {
    write_file_replacing(stamp_path_for(output), key + "\n" + file_identity(output) + "\n", 0644);
}
