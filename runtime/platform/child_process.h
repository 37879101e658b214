// Child processes: starting a program with a clean signal state and no inherited descriptors,
// waiting for it, and reaping the ones nobody waits for.
//
// Invariants: a child never inherits a descriptor of the runtime beyond 0, 1 and 2, and never the
// runtime's ignored signals (SIGPIPE, SIGXFSZ) or its signal mask. The reaper waits only for the
// pids handed to it, never for "any child", so it cannot steal a child someone else waits for.
#pragma once

// Starts the program at path (no PATH search; the caller resolves names) with the argument vector
// argv (argv[0] first, nullptr-terminated), default signal handling and an empty signal mask, and
// no descriptor of the runtime inherited beyond 0, 1 and 2. hidden: its stdin, stdout and stderr go
// to /dev/null. Returns the child's pid, or -1 with errno set when it could not be started.
long spawn_process(const char* path, const char* const argv[], bool hidden);
// Waits for the child: its exit status, 128 + the signal number when a signal ended it, -1 on
// failure. The wait also ends (with -1, the child left to the reaper) when the process is stopping.
int wait_process(long pid);
// Hands a child nobody waits for to the reaper, so it never stays a zombie.
void reap_process_later(long pid);
// How many handed-over children the reaper has not yet collected.
int reaper_pending_count();
