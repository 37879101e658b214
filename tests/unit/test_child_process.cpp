// Child processes started for real: exit statuses and signals, hidden standard streams, the
// descriptors and signal state a child gets, a child left to the reaper, and a wait that ends
// when the process is stopping.
#include "runtime/core/run_state.h"
#include "runtime/platform/child_process.h"
#include "runtime/platform/threads.h"
#include "test_capture_stdout.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

namespace {

long spawn_sh(const std::string& script, bool hidden = true) {
    const char* const argv[] = {"sh", "-c", script.c_str(), nullptr};
    return spawn_process("/bin/sh", argv, hidden);
}

int run_sh(const std::string& script, bool hidden = true) {
    return wait_process(spawn_sh(script, hidden));
}

std::string scratch_path(const char* name) {
    return std::string(testing::TempDir()) + "child_process_" + std::to_string(getpid()) + "_" +
           name;
}

// Runs a child with the process's stdout sent into a file; returns what the child wrote.
std::string run_sh_captured(const std::string& script, bool hidden, int* result = nullptr) {
    int status = -1;
    const std::string text =
        capture_stdout(scratch_path("captured"), [&] { status = run_sh(script, hidden); });
    if (result) *result = status;
    return text;
}

// The hexadecimal signal set of a /proc status field, or ~0 when it is missing.
uint64_t status_signal_set(const std::string& status, const char* field) {
    const size_t at = status.find(std::string("\n") + field + ":");
    if (at == std::string::npos) return ~uint64_t(0);
    return strtoull(status.c_str() + at + strlen(field) + 2, nullptr, 16);
}

// A zombie still has a /proc entry; a reaped child has none.
bool process_gone(long pid) {
    return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0;
}

bool is_zombie(long pid) {
    FILE* f = fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return false;
    char line[512] = {};
    const bool read = fgets(line, sizeof line, f) != nullptr;
    fclose(f);
    const char* close_paren = read ? strrchr(line, ')') : nullptr;
    return close_paren && close_paren[1] == ' ' && close_paren[2] == 'Z';
}

} // namespace

TEST(ChildProcess, ExitStatusOrSignal) {
    struct row {
        const char* script;
        int result;
    } const rows[] = {
        {"exit 0", 0},
        {"exit 3", 3},
        {"exit 255", 255},
        {"kill -KILL $$", 128 + SIGKILL},
        {"kill -TERM $$", 128 + SIGTERM},
        {"kill -SEGV $$", 128 + SIGSEGV},
    };
    for (const row& r : rows)
        EXPECT_EQ(run_sh(r.script), r.result) << r.script;
}

TEST(ChildProcess, FailureToStartIsReported) {
    const std::string not_executable = scratch_path("plain_file");
    const std::string no_format = scratch_path("no_format");
    for (const auto& [path, mode] : {std::pair{not_executable, 0644}, {no_format, 0755}}) {
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("\x01\x02 not a program\n", f);
        fclose(f);
        chmod(path.c_str(), mode_t(mode));
    }
    struct row {
        const char* path;
        int error;
    } const rows[] = {
        {"/nonexistent/program", ENOENT},
        {not_executable.c_str(), EACCES},
        {no_format.c_str(), ENOEXEC},
        {"/tmp", EACCES}, // a folder
    };
    for (const row& r : rows) {
        const char* const argv[] = {r.path, nullptr};
        errno = 0;
        EXPECT_EQ(spawn_process(r.path, argv, true), -1) << r.path;
        EXPECT_EQ(errno, r.error) << r.path;
    }
    unlink(not_executable.c_str());
    unlink(no_format.c_str());
    EXPECT_EQ(wait_process(-1), -1);
    EXPECT_EQ(wait_process(0), -1);
}

TEST(ChildProcess, ArgumentsArriveUnchanged) {
    // Blanks, quotes and shell characters reach the child as they are: no shell parses them.
    const char* const argv[] = {"sh",   "-c",  "[ \"$1\" = 'a b' ] && [ \"$2\" = '$(x);|&\"' ]",
                                "sh",   "a b", "$(x);|&\"",
                                nullptr};
    EXPECT_EQ(wait_process(spawn_process("/bin/sh", argv, true)), 0);
}

TEST(ChildProcess, HiddenStreamsGoToDevNullShownOnesAreInherited) {
    const std::string all_null = "for n in 0 1 2; do [ \"$(readlink /proc/$$/fd/$n)\" = /dev/null ]"
                                 " || exit 1; done";
    EXPECT_EQ(run_sh(all_null, true), 0);

    // Shown: the child writes into the descriptor 1 the test gave the process.
    int shown = -1;
    EXPECT_EQ(run_sh_captured("echo shown-output; [ \"$(readlink /proc/$$/fd/1)\" != /dev/null ]",
                              false, &shown),
              "shown-output\n");
    EXPECT_EQ(shown, 0);

    // Hidden: what it writes goes nowhere, not to the process's stdout.
    int hidden = -1;
    EXPECT_EQ(run_sh_captured("echo hidden-output; echo to-stderr >&2", true, &hidden), "");
    EXPECT_EQ(hidden, 0);
}

TEST(ChildProcess, NoRuntimeDescriptorIsInherited) {
    // Descriptors opened without close-on-exec, as a careless library might.
    const std::string path = scratch_path("fd");
    const int file_fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    int pipe_fds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipe_fds), 0);
    const int high_fd = fcntl(file_fd, F_DUPFD, 200);
    for (const int fd : {file_fd, pipe_fds[0], pipe_fds[1], high_fd}) {
        ASSERT_GE(fd, 3);
        EXPECT_EQ(run_sh("[ ! -e /proc/$$/fd/" + std::to_string(fd) + " ]", false), 0) << fd;
    }
    close(file_fd);
    close(high_fd);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    unlink(path.c_str());
}

TEST(ChildProcess, ChildGetsDefaultSignalsAndAnEmptyMask) {
    // The runtime ignores SIGPIPE and SIGXFSZ; a thread may block signals. None of that passes on.
    struct sigaction ignore {
    }, old_pipe{}, old_xfsz{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old_pipe);
    sigaction(SIGXFSZ, &ignore, &old_xfsz);
    sigset_t blocked, old_mask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);

    // cat replaces the shell, so /proc/self is the freshly started program. glibc keeps its two
    // reserved signals (32 and 33) ignored in a spawned child; its own start-up sets them again.
    const std::string status = run_sh_captured("exec cat /proc/self/status", false);
    const uint64_t classic_signals = (uint64_t(1) << 31) - 1;
    EXPECT_EQ(status_signal_set(status, "SigIgn") & classic_signals, 0u) << status;
    EXPECT_EQ(status_signal_set(status, "SigBlk"), 0u) << status;
    // The signals the runtime ignores still end the child.
    EXPECT_EQ(run_sh("kill -PIPE $$"), 128 + SIGPIPE);
    EXPECT_EQ(run_sh("kill -XFSZ $$"), 128 + SIGXFSZ);

    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGPIPE, &old_pipe, nullptr);
    sigaction(SIGXFSZ, &old_xfsz, nullptr);
}

TEST(ChildProcess, ReaperCollectsAChildNobodyWaitsFor) {
    const std::string flag = scratch_path("release");
    unlink(flag.c_str());
    const long pid = spawn_sh("while [ ! -e '" + flag + "' ]; do sleep 0.01; done");
    ASSERT_GT(pid, 0);
    reap_process_later(pid);
    // Still running while the caller goes on.
    EXPECT_FALSE(process_gone(pid));
    EXPECT_FALSE(is_zombie(pid));
    const int fd = open(flag.c_str(), O_WRONLY | O_CREAT, 0600);
    close(fd);
    EXPECT_TRUE(wait_until([&] { return process_gone(pid); }));
    unlink(flag.c_str());

    // Children that end at once are collected too, many in a row.
    long pids[20] = {};
    for (long& p : pids) {
        p = spawn_sh("exit 0");
        reap_process_later(p);
    }
    for (const long p : pids)
        EXPECT_TRUE(wait_until([&] { return process_gone(p); })) << p;
    EXPECT_TRUE(wait_until([] { return reaper_pending_count() == 0; }));
}

TEST(ChildProcess, WaitEndsWhenTheProcessStops) {
    static std::atomic<bool> stopping{false};
    set_stop_test([] { return stopping.load(); });
    const std::string flag = scratch_path("stop");
    unlink(flag.c_str());
    const long pid = spawn_sh("while [ ! -e '" + flag + "' ]; do sleep 0.01; done");
    ASSERT_GT(pid, 0);
    std::atomic<int> result{1000};
    std::thread waiter([&] { result.store(wait_process(pid)); });
    stopping.store(true);
    waiter.join();
    EXPECT_EQ(result.load(), -1);
    stopping.store(false);
    set_stop_test([] { return stop_program.load() != 0; });
    // The child was handed to the reaper, which collects it once it ends.
    const int fd = open(flag.c_str(), O_WRONLY | O_CREAT, 0600);
    close(fd);
    EXPECT_TRUE(wait_until([&] { return process_gone(pid); }));
    unlink(flag.c_str());
}
