// The build stamp of kvarn --run: a small file beside the program (".NAME.kvarn-stamp") saying
// from what it was built, so that a program whose translation, runtime, compiler settings and
// kvarn are all unchanged since its last build runs at once instead of being built again.
//
// The stamp holds a hash of the generated C++ (which covers the source and every file it
// includes), the conf's text, the identities (size, time, inode) of the runtime library, the
// precompiled header and kvarn itself, and last the identity of the program file it produced: a
// program replaced or touched by anything else is built again.
#pragma once

#include "translator/driver/build_config.h"

#include <string>

std::string stamp_path_for(const std::string& output);
// The hash of everything a build depends on, for the generated C++ cpp.
std::string build_key(const build_config& config, const std::string& cpp);
// True when output exists and its stamp records key and output's present identity.
bool stamp_is_current(const std::string& output, const std::string& key);
// Records key and output's present identity. Failing to write a stamp only costs a rebuild.
void write_stamp(const std::string& output, const std::string& key);
