// Compiler runs of the kvarn command. The precompiled header is built by this same code from the
// same conf (CMake runs "kvarn --make-pch"), so its options are exactly a program's; when it does
// not fit (another compiler, a changed conf) the compiler reads the header as text instead and the
// build is only slower.
#include "translator/driver/program_build.h"

#include "translator/driver/file_util.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The current environment, passed to posix_spawn so the compiler sees the same variables as kvarn.
extern char** environ;

int run_child(const std::vector<std::string>& argv, const std::string& log_path) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The order matters: stdout is opened on the log first, then stderr is duplicated from it, so
    // both streams land in the one 0600 file.
    if (!log_path.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid = 0;
    // posix_spawn does not search PATH, so args[0] must be a path. It reports its error number as
    // a return value instead of setting errno, which is why errno is set by hand below.
    const int failure = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        errno = failure;
        return -1;
    }
    int status = 0;
    // Waiting is retried after an interrupting signal; any other waitpid failure gives -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Example: a compiler killed by SIGKILL (9) returns 137, which callers treat like any other
    // nonzero status.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

std::vector<std::string> shared_compile_options(const build_config& config) {
    // Flags come first, then -D defines, then -I folders. Both the header build and every program
    // build take this one list, so a .gch made here matches the options of a program build.
    std::vector<std::string> options = config.compile_flags;
    for (const std::string& d : config.defines)
        options.push_back("-D" + d);
    for (const std::string& dir : config.include_dirs)
        options.push_back("-I" + dir);
    return options;
}

namespace {

void show_command(const std::vector<std::string>& argv) {
    std::string line = "kvarn: running";
    for (const std::string& a : argv)
        line += " " + a;
    std::fprintf(stderr, "%s\n", line.c_str());
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

bool make_precompiled_header(const build_config& config, bool verbose, std::string* error) {
    if (config.prelude.empty()) {
        *error = "the conf names no prelude header to precompile";
        return false;
    }
    // The header is compiled to a temporary name and renamed into place, so a build running at the
    // same time never reads half a .gch.
    const std::string target = config.prelude + ".gch";
    const std::string temp = target + ".tmp";
    std::vector<std::string> argv = {config.cxx};
    for (const std::string& o : shared_compile_options(config))
        argv.push_back(o);
    argv.insert(argv.end(), {"-x", "c++-header", config.prelude, "-o", temp});
    if (verbose) show_command(argv);
    // An empty log path leaves the compiler's messages on kvarn's own stdout and stderr.
    const int status = run_child(argv, "");
    if (status != 0) {
        unlink(temp.c_str());
        *error = status < 0 ? "cannot run " + config.cxx + ": " + std::strerror(errno)
                            : "the compiler failed on " + config.prelude;
        return false;
    }
    if (rename(temp.c_str(), target.c_str()) != 0) {
        *error = "cannot write " + target + ": " + std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

build_result build_program(const build_config& config, const std::string& cpp,
                           const std::string& name, const std::string& output, bool verbose) {
    build_result result;
    const auto start = std::chrono::steady_clock::now();
    // The executable replaces only a regular file or a link: never a device, pipe or folder.
    struct stat existing;
    // lstat checks the link itself rather than its target, and the later rename replaces the link,
    // not the file it points to. A missing output fails lstat, and the build goes ahead.
    if (lstat(output.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
        !S_ISLNK(existing.st_mode)) {
        result.status = build_status::not_written;
        result.message = output + " exists and is not a regular file; name another output";
        return result;
    }
    const std::string folder = make_temp_folder("kvarn");
    if (folder.empty()) {
        result.status = build_status::not_written;
        result.message = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return result;
    }
    const std::string source = folder + "/" + name + ".cpp";
    const std::string log = folder + "/compiler.log";
    if (!write_file_replacing(source, cpp, 0600)) {
        result.status = build_status::not_written;
        result.message = "cannot write " + source + ": " + std::strerror(errno);
        remove_temp_folder(folder);
        return result;
    }
    // The new executable appears under its name only when whole.
    std::string temp_output = output + ".kvarn-XXXXXX";
    const int fd = mkstemp(temp_output.data());
    if (fd < 0) {
        result.status = build_status::not_written;
        result.message = "cannot write in " + folder_of(output) + ": " + std::strerror(errno);
        remove_temp_folder(folder);
        return result;
    }
    close(fd);

    std::vector<std::string> argv = {config.cxx};
    for (const std::string& o : shared_compile_options(config))
        argv.push_back(o);
    // -include is added only when the prelude exists. The compiler then picks up prelude.gch
    // beside it when the options fit, and reads the text otherwise.
    if (!config.prelude.empty() && is_regular_file(config.prelude))
        argv.insert(argv.end(), {"-include", config.prelude});
    // The runtime library follows the source so the linker can resolve the references the source
    // makes.
    argv.insert(argv.end(), {source, "-o", temp_output, config.library});
    for (const std::string& l : config.link_flags)
        argv.push_back(l);
    if (verbose) show_command(argv);
    const int status = run_child(argv, log);
    if (verbose)
        std::fprintf(stderr, "kvarn: compiled and linked in %.2f s\n", seconds_since(start));
    if (status != 0) {
        // A compiler failure keeps the folder with the source and the log for a report; a spawn
        // failure removes it.
        unlink(temp_output.c_str());
        if (status < 0) {
            result.status = build_status::not_started;
            result.message = "cannot run the C++ compiler " + config.cxx + ": " +
                             std::strerror(errno) + " (is g++ installed?)";
            remove_temp_folder(folder);
        } else {
            result.status = build_status::compiler_failed;
            result.kept_folder = folder;
        }
        return result;
    }
    // The umask can only be read by setting it, so it is set and then restored. Example: with
    // umask 022, the mkstemp file (mode 0600) becomes 0755.
    const mode_t mask = umask(0);
    umask(mask);
    // chmod runs before rename, so the program already has its final mode when it appears under
    // its name.
    if (chmod(temp_output.c_str(), 0777 & ~mask) != 0 ||
        rename(temp_output.c_str(), output.c_str()) != 0) {
        result.status = build_status::not_written;
        result.message = "cannot write " + output + ": " + std::strerror(errno);
        unlink(temp_output.c_str());
    }
    // The temporary folder is removed both after a successful build and after a failed chmod or
    // rename.
    remove_temp_folder(folder);
    return result;
}
