// Child processes on Linux: posix_spawn with a reset signal state and closefrom, waits through a
// pidfd so a stopping process is noticed, and a reaper thread for children nobody waits for.
//
// The reaper holds a pidfd per handed-over child and sleeps in poll() until one of them ends or a
// new child is handed over (a byte in its wake pipe). It calls waitpid only on its own pids. When a
// pidfd cannot be opened the child stays on the list and is collected by a WNOHANG sweep that runs
// on each poll timeout and on each hand-over.
#include "runtime/platform/child_process.h"
#include "runtime/platform/threads.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <vector>

extern char** environ;

namespace {

struct reaped_child {
    pid_t pid = -1;
    int pidfd = -1;
};

std::mutex reaper_mutex;
// Never destroyed: the reaper thread may still hold it while the process ends.
std::vector<reaped_child>& reaper_children = *new std::vector<reaped_child>; // under reaper_mutex
std::atomic<int> reaper_pending{0};
std::once_flag reaper_once;
int reaper_wake[2] = {-1, -1}; // written once inside reaper_once
bool reaper_running = false;   // written once inside reaper_once

// glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage, so the call goes direct.
// The descriptor is close-on-exec; -1 when the kernel has no pidfds or the child is gone.
int open_pidfd(pid_t pid) {
    return int(syscall(SYS_pidfd_open, pid, 0));
}

// Turns a waitpid status into the result the statements report.
int status_result(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Collects every listed child that has ended; the caller holds reaper_mutex.
void sweep_ended_children() {
    for (size_t i = 0; i < reaper_children.size();) {
        int status = 0;
        const pid_t got = waitpid(reaper_children[i].pid, &status, WNOHANG);
        // ECHILD: someone else already collected it; it is no zombie of ours any more.
        if (got == reaper_children[i].pid || (got < 0 && errno == ECHILD)) {
            if (reaper_children[i].pidfd >= 0) close(reaper_children[i].pidfd);
            reaper_children[i] = reaper_children.back();
            reaper_children.pop_back();
            reaper_pending.fetch_sub(1);
        } else {
            ++i;
        }
    }
}

void reaper_loop() {
    std::vector<pollfd> fds;
    for (;;) {
        bool all_have_pidfds = true;
        fds.clear();
        fds.push_back({reaper_wake[0], POLLIN, 0});
        {
            std::lock_guard<std::mutex> lock(reaper_mutex);
            for (const reaped_child& child : reaper_children) {
                if (child.pidfd >= 0)
                    fds.push_back({child.pidfd, POLLIN, 0});
                else
                    all_have_pidfds = false;
            }
        }
        const int timeout_ms = all_have_pidfds ? -1 : 100;
        const int ready = poll(fds.data(), fds.size(), timeout_ms);
        if (ready < 0 && errno != EINTR) sleep_ms(100);
        if (fds[0].revents & POLLIN) {
            char drained[64];
            [[maybe_unused]] ssize_t n = read(reaper_wake[0], drained, sizeof drained);
        }
        std::lock_guard<std::mutex> lock(reaper_mutex);
        sweep_ended_children();
    }
}

// Without the thread (no pipe, no thread) each hand-over still sweeps the list.
void start_reaper() {
    std::call_once(reaper_once, [] {
        if (pipe2(reaper_wake, O_CLOEXEC | O_NONBLOCK) != 0) return;
        reaper_running = start_thread("reaper", reaper_loop);
    });
}

} // namespace

long spawn_process(const char* path, const char* const argv[], bool hidden) {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    if (posix_spawnattr_init(&attr) != 0) return -1;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        posix_spawnattr_destroy(&attr);
        return -1;
    }
    sigset_t all_signals, no_signals;
    sigfillset(&all_signals);
    sigemptyset(&no_signals);
    int err = posix_spawnattr_setsigdefault(&attr, &all_signals);
    if (err == 0) err = posix_spawnattr_setsigmask(&attr, &no_signals);
    if (err == 0)
        err = posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    if (err == 0 && hidden) {
        err = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (err == 0) err = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (err == 0) err = posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    if (err == 0) err = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = -1;
    if (err == 0)
        err = posix_spawn(&pid, path, &actions, &attr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        errno = err;
        return -1;
    }
    return pid;
}

int wait_process(long pid) {
    if (pid <= 0) return -1;
    const int pidfd = open_pidfd(pid_t(pid));
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid_t(pid), &status, WNOHANG);
        if (got == pid_t(pid)) {
            if (pidfd >= 0) close(pidfd);
            return status_result(status);
        }
        if (got < 0 && errno != EINTR) {
            if (pidfd >= 0) close(pidfd);
            return -1;
        }
        if (stop_requested()) {
            if (pidfd >= 0) close(pidfd);
            reap_process_later(pid);
            return -1;
        }
        // Slices of 50 ms let a stopping process end the wait; the pidfd wakes at the child's end.
        if (pidfd >= 0) {
            pollfd fd{pidfd, POLLIN, 0};
            poll(&fd, 1, 50);
        } else {
            sleep_ms(5);
        }
    }
}

void reap_process_later(long pid) {
    if (pid <= 0) return;
    start_reaper();
    {
        std::lock_guard<std::mutex> lock(reaper_mutex);
        reaper_children.push_back({pid_t(pid), open_pidfd(pid_t(pid))});
        reaper_pending.fetch_add(1);
        sweep_ended_children();
    }
    if (reaper_running) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = write(reaper_wake[1], &byte, 1);
    }
}

int reaper_pending_count() {
    return reaper_pending.load();
}
