// Files between real processes: locks and sharing against a second process (the file_probe
// tool), a killed holder's locks, permissions as an unprivileged user, a file-size limit, files
// another program holds open, appending from two programs, and what a program's end leaves.
#include "runtime/files/file_position.h"
#include "runtime/files/file_system.h"
#include "runtime/files/get_put.h"
#include "runtime/files/record_locks.h"
#include "runtime/files/text_files.h"
#include "runtime/system/shell.h"
#include "test_files_fixture.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string probe_path() {
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, n > 0 ? size_t(n) : 0);
    return path.substr(0, path.rfind('/') + 1) + "file_probe";
}

// A file_probe child; as_nobody runs it without root's permissions (setpriv); without_display
// keeps its boxes on stderr.
class probe {
  public:
    explicit probe(bool as_nobody = false, bool without_display = false) {
        int to_child[2] = {-1, -1}, from_child[2] = {-1, -1};
        if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
        posix_spawn_file_actions_addclose(&actions, to_child[1]);
        posix_spawn_file_actions_addclose(&actions, from_child[0]);
        const std::string tool = probe_path();
        std::vector<std::string> args;
        // Without root the test is already unprivileged.
        if (as_nobody && geteuid() == 0)
            args = {"/usr/bin/setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups",
                    tool};
        else
            args = {tool};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> env;
        for (char** e = environ; *e; e++)
            if (!without_display || std::strncmp(*e, "DISPLAY=", 8) != 0) env.push_back(*e);
        env.push_back(nullptr);
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(to_child[0]);
        close(from_child[1]);
        to = fdopen(to_child[1], "w");
        from = fdopen(from_child[0], "r");
        char cwd[4096] = {};
        if (getcwd(cwd, sizeof cwd)) ask(std::string("cd ") + cwd);
    }
    ~probe() {
        if (to) fclose(to);
        if (from) fclose(from);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    // Sends a command after which the probe answers nothing (its process ends or waits).
    void tell(const std::string& command) {
        if (!to) return;
        fprintf(to, "%s\n", command.c_str());
        fflush(to);
    }
    // The probe's exit code once it has ended by itself, -1 when it did not within 20 seconds.
    int exit_code() {
        for (int i = 0; i < 2000 && pid > 0; i++) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }
    // Sends one command and waits for the error number it answers (-1 if the probe is gone).
    int32_t ask(const std::string& command) {
        if (!to || !from) return -1;
        fprintf(to, "%s\n", command.c_str());
        fflush(to);
        int32_t answer = -1;
        if (fscanf(from, "%d", &answer) != 1) return -1;
        return answer;
    }
    void kill_now() {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

  private:
    pid_t pid = -1;
    FILE* to = nullptr;
    FILE* from = nullptr;
};

using FilesProcesses = FilesTest;

TEST_F(FilesProcesses, RecordLockedHereIsRefusedThereWhileItsNeighbourLocks) {
    ASSERT_EQ(open_as("r.dat", open_random, 1, 10), 0);
    lock_statement(1, 2, 0, 1);
    ASSERT_EQ(take_error(), 0);
    probe other;
    ASSERT_EQ(other.ask("open 1 0 1 1 10 r.dat"), 0);
    EXPECT_EQ(other.ask("lock 1 2 0 1"), 70);
    EXPECT_EQ(other.ask("lock 1 1 0 1"), 0);
    EXPECT_EQ(other.ask("lock 1 3 5 3"), 0);
    // Whole file: overlaps both sides.
    EXPECT_EQ(other.ask("lock 1 0 0 0"), 70);
    // Here: the other process's records are refused, and this process's own rules hold.
    lock_statement(1, 4, 0, 1);
    EXPECT_EQ(take_error(), 70);
    lock_statement(1, 2, 0, 1);
    EXPECT_EQ(take_error(), 70); // overlaps what #1 already holds
    unlock_statement(1, 2, 3, 3);
    EXPECT_EQ(take_error(), 70); // not the range held
    unlock_statement(1, 2, 0, 1);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(other.ask("lock 1 2 0 1"), 0);
}

TEST_F(FilesProcesses, LockRangeErrors) {
    ASSERT_EQ(open_as("b.dat", open_binary, 1), 0);
    ASSERT_EQ(open_as("r.dat", open_random, 2, 1000), 0);
    struct Case {
        const char* what;
        int32_t number;
        int64_t start, end;
        int32_t passed, error;
    };
    const Case cases[] = {
        {"record 0", 1, 0, 0, 1, 5},
        {"end 0", 1, 1, 0, 3, 5},
        {"last below first", 1, 5, 4, 3, 5},
        {"byte offset past 64 bits", 2, INT64_MAX / 10, 0, 1, 5},
        {"end past 64 bits", 2, 1, INT64_MAX / 10, 3, 5},
        {"not open", 3, 1, 1, 1, 52},
        {"far out but fits", 2, INT64_MAX / 1000 - 1, 0, 1, 0},
        {"bytes 1 to 3", 1, 2, 4, 3, 0},
    };
    for (const Case& c : cases) {
        lock_statement(c.number, c.start, c.end, c.passed);
        EXPECT_EQ(take_error(), c.error) << c.what;
    }
    probe other;
    ASSERT_EQ(other.ask("open 2 0 1 1 -1 b.dat"), 0);
    EXPECT_EQ(other.ask("lock 1 1 0 1"), 0);  // byte 0
    EXPECT_EQ(other.ask("lock 1 4 0 1"), 70); // byte 3
    EXPECT_EQ(other.ask("lock 1 5 0 1"), 0);  // byte 4
}

TEST_F(FilesProcesses, LockReadWriteKeepsTheOtherProcessOutUntilClose) {
    write_whole_file("s.dat", "shared");
    ASSERT_EQ(open_as("s.dat", open_binary, 1, -1, 0, 2), 0);
    probe other;
    EXPECT_EQ(other.ask("open 2 0 1 1 -1 s.dat"), 70);
    EXPECT_EQ(other.ask("open 3 0 0 2 -1 s.dat"), 70);
    EXPECT_EQ(other.ask("open 4 0 0 3 -1 s.dat"), 70); // output: refused, and not emptied
    EXPECT_EQ(read_whole_file("s.dat"), "shared");
    close_statement(1, 1);
    EXPECT_EQ(other.ask("open 3 0 0 2 -1 s.dat"), 0);
    // Now the other process holds it with LOCK WRITE: reading here is fine, writing is not.
    ASSERT_EQ(other.ask("close 2"), 0);
    ASSERT_EQ(other.ask("open 2 0 4 1 -1 s.dat"), 0);
    EXPECT_EQ(open_as("s.dat", open_input, 1), 0);
    EXPECT_EQ(open_as("s.dat", open_append, 2), 70);
}

TEST_F(FilesProcesses, AKilledProcessReleasesItsLocksAndItsFile) {
    {
        probe holder;
        ASSERT_EQ(holder.ask("open 1 0 1 1 10 r.dat"), 0);
        ASSERT_EQ(holder.ask("lock 1 0 0 0"), 0);
        ASSERT_EQ(holder.ask("open 2 0 2 2 -1 r.dat"),
                  70); // its own #1 shares nothing? no: #1 shares all
        ASSERT_EQ(holder.ask("open 2 0 2 2 -1 x.dat"), 0);
        ASSERT_EQ(open_as("r.dat", open_random, 1, 10), 0);
        lock_statement(1, 1, 0, 1);
        EXPECT_EQ(take_error(), 70);
        EXPECT_EQ(open_as("x.dat", open_binary, 2), 70);
        holder.kill_now();
    }
    lock_statement(1, 1, 0, 1);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(open_as("x.dat", open_binary, 2), 0);
}

TEST_F(FilesProcesses, ReadOnlyFilesAsAnUnprivilegedUser) {
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    write_whole_file("ro.txt", "keep me");
    ASSERT_EQ(chmod("ro.txt", 0444), 0);
    probe nobody(true);
    struct Case {
        const char* what;
        const char* command;
        int32_t error;
    };
    const Case cases[] = {
        {"output over a read-only file", "open 4 0 0 1 -1 ro.txt", 70},
        {"append to it", "open 5 0 0 2 -1 ro.txt", 70},
        {"binary with ACCESS READ WRITE", "open 2 1 0 3 -1 ro.txt", 70},
        {"random falls back to reading", "open 1 0 0 4 10 ro.txt", 0},
        {"so a PUT is refused", "put 4 1 x", 75},
        {"input is fine", "open 3 0 0 5 -1 ro.txt", 0},
        {"creating in a folder it may not write", "open 4 0 0 6 -1 /root/nobody.txt", 70},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nobody.ask(c.command), c.error) << c.what;
    EXPECT_EQ(read_whole_file("ro.txt"), "keep me");
}

TEST_F(FilesProcesses, AFullDiskStopsWithAnErrorAndKeepsWhatWasWritten) {
    probe limited;
    ASSERT_EQ(limited.ask("limit 1000"), 0);
    ASSERT_EQ(limited.ask("open 4 0 0 1 -1 full.txt"), 0);
    const std::string line(98, 'L'); // 100 bytes with CR LF
    for (int i = 0; i < 20; i++)
        ASSERT_EQ(limited.ask("print 1 " + line), 0);
    // The lines wait in the file's buffer: the write-out at CLOSE finds the limit and says so.
    EXPECT_EQ(limited.ask("close 1"), 75);
    std::string expected;
    for (int i = 0; i < 10; i++)
        expected += line + "\r\n";
    EXPECT_EQ(read_whole_file("full.txt"), expected);
    // A write-out that a statement causes is that statement's error.
    ASSERT_EQ(limited.ask("open 4 0 0 1 -1 full.txt"), 0);
    EXPECT_EQ(limited.ask("lines 1 20 " + line.substr(0, 90)), 0);
    EXPECT_EQ(limited.ask("lines 1 1000 " + line.substr(0, 90)), 75);
    ASSERT_EQ(limited.ask("close 1"), 0);

    ASSERT_EQ(limited.ask("open 1 0 0 1 300 rec.dat"), 0);
    EXPECT_EQ(limited.ask("put 1 1 first"), 0);
    EXPECT_EQ(limited.ask("put 1 5 too far"), 75);
    ASSERT_EQ(limited.ask("close 1"), 0);
    EXPECT_EQ(read_whole_file("rec.dat").substr(0, 7), std::string("\x05\x00"
                                                                   "first",
                                                                   7));
}

std::string lines_text(const std::string& text, int from, int to) {
    std::string all;
    for (int i = from; i <= to; i++)
        all += text + " " + std::to_string(i) + "\r\n";
    return all;
}

TEST_F(FilesProcesses, KillAndNameRefuseAFileAnotherProgramHasOpen) {
    struct Case {
        const char* what;
        const char* open;
    };
    const Case cases[] = {
        {"output", "open 4 0 0 1 -1 held.txt"},
        {"input", "open 3 0 0 1 -1 held.txt"},
        {"random, shared", "open 1 0 1 1 10 held.txt"},
        {"binary, write only", "open 2 3 0 1 -1 held.txt"},
    };
    for (const Case& c : cases) {
        write_whole_file("held.txt", "precious");
        probe holder;
        ASSERT_EQ(holder.ask(c.open), 0) << c.what;
        kill_statement(name_of("held.txt"));
        EXPECT_EQ(take_error(), 55) << c.what;
        kill_statement(name_of("HELD.*"));
        EXPECT_EQ(take_error(), 55) << c.what;
        name_statement(name_of("held.txt"), name_of("moved.txt"));
        EXPECT_EQ(take_error(), 75) << c.what;
        EXPECT_EQ(access("held.txt", F_OK), 0) << c.what;
        ASSERT_EQ(holder.ask("close 1"), 0) << c.what;
        // Closed: both work, and the other program may refuse nothing any more.
        name_statement(name_of("held.txt"), name_of("moved.txt"));
        EXPECT_EQ(take_error(), 0) << c.what;
        kill_statement(name_of("moved.txt"));
        EXPECT_EQ(take_error(), 0) << c.what;
    }
    // And the other way round: the other program cannot delete what this one holds.
    ASSERT_EQ(open_as("mine.txt", open_output, 1), 0);
    print_to_file(1, name_of("kept"), 0, 0, 1);
    probe other;
    EXPECT_EQ(other.ask("kill mine.txt"), 55);
    EXPECT_EQ(other.ask("name mine.txt gone.txt"), 75);
    close_statement(1, 1);
    EXPECT_EQ(read_whole_file("mine.txt"), "kept\r\n");
}

TEST_F(FilesProcesses, TwoProgramsAppendingKeepEveryLine) {
    write_whole_file("log.txt", "first\r\n");
    ASSERT_EQ(open_as("log.txt", open_append, 1), 0);
    probe other;
    ASSERT_EQ(other.ask("open 5 0 0 1 -1 log.txt"), 0);
    for (int i = 1; i <= 3; i++) {
        print_to_file(1, name_of("here " + std::to_string(i)), 0, 0, 1);
        ASSERT_EQ(take_error(), 0);
        ASSERT_EQ(other.ask("lines 1 1 there"), 0);
    }
    // The other program's lines go out at its CLOSE, this program's at its own: each lands at
    // the end the file has then.
    ASSERT_EQ(other.ask("close 1"), 0);
    close_statement(1, 1);
    EXPECT_EQ(read_whole_file("log.txt"), "first\r\n" + lines_text("there", 1, 1) +
                                              lines_text("there", 1, 1) +
                                              lines_text("there", 1, 1) + lines_text("here", 1, 3));
    // LOC and LOF of an append file follow what the other program added meanwhile.
    ASSERT_EQ(open_as("log.txt", open_append, 1), 0);
    ASSERT_EQ(other.ask("open 5 0 0 1 -1 log.txt"), 0);
    ASSERT_EQ(other.ask("lines 1 2 more"), 0);
    ASSERT_EQ(other.ask("close 1"), 0);
    print_to_file(1, name_of("last"), 0, 0, 1);
    const int64_t size = int64_t(read_whole_file("log.txt").size()) + 6;
    EXPECT_EQ(lof_function(1), size);
    close_statement(1, 1);
    EXPECT_EQ(int64_t(read_whole_file("log.txt").size()), size);
}

TEST_F(FilesProcesses, LockedRangesRefuseTheOtherProgramsTransfers) {
    ASSERT_EQ(open_as("r.dat", open_random, 1, 10), 0);
    for (int64_t r = 1; r <= 3; r++)
        put_string(1, r, name_of("mine" + std::to_string(r)), 1);
    lock_statement(1, 2, 0, 1);
    ASSERT_EQ(take_error(), 0);
    probe other;
    ASSERT_EQ(other.ask("open 1 0 1 1 10 r.dat"), 0);
    EXPECT_EQ(other.ask("put 1 1 theirs"), 0);
    EXPECT_EQ(other.ask("put 1 2 theirs"), 70);
    EXPECT_EQ(other.ask("get 1 2"), 70);
    EXPECT_EQ(other.ask("get 1 3"), 0);
    EXPECT_EQ(read_whole_file("r.dat").substr(12, 5), "mine2");
    unlock_statement(1, 2, 0, 1);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(other.ask("put 1 2 theirs"), 0);
    EXPECT_EQ(read_whole_file("r.dat").substr(12, 6), "theirs");
    close_statement(1, 1);

    // Text files lock as a whole. A PRINT # into a file locked after the other program's
    // earlier lines is refused at the statement; those earlier lines are not lost.
    write_whole_file("t.txt", "one\r\n");
    ASSERT_EQ(other.ask("open 5 0 1 2 -1 t.txt"), 0);
    ASSERT_EQ(other.ask("open 3 0 1 3 -1 t.txt"), 0);
    ASSERT_EQ(other.ask("lines 2 1 before"), 0);
    ASSERT_EQ(open_as("t.txt", open_append, 1, -1, 0, 1), 0);
    lock_statement(1, 0, 0, 0);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(other.ask("lines 2 1 during"), 70);
    EXPECT_EQ(other.ask("input 3"), 70);
    EXPECT_EQ(other.ask("close 2"), 70); // its line cannot go out under the lock either
    print_to_file(1, name_of("locked"), 0, 0, 1);
    EXPECT_EQ(take_error(), 0);
    unlock_statement(1, 0, 0, 0);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(other.ask("input 3"), 0);
    EXPECT_EQ(other.ask("lines 2 1 after"), 0);
    EXPECT_EQ(other.ask("close 2"), 0);
    close_statement(1, 1);
    EXPECT_EQ(read_whole_file("t.txt"),
              "one\r\nlocked\r\n" + lines_text("before", 1, 1) + lines_text("after", 1, 1));
}

TEST_F(FilesProcesses, AShelledCommandSeesEveryLinePrintedBeforeIt) {
    ASSERT_EQ(open_as("out.txt", open_output, 1), 0);
    for (int i = 1; i <= 3; i++)
        print_to_file(1, name_of("line " + std::to_string(i)), 0, 0, 1);
    EXPECT_EQ(shell_function_hidden(name_of("sh -c \"cat out.txt > copy.txt\"")), 0);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(read_whole_file("copy.txt"), lines_text("line", 1, 3));
}

TEST_F(FilesProcesses, ACriticalErrorAndEndLeaveEveryLineInTheFile) {
    {
        probe dying(false, true);
        ASSERT_EQ(dying.ask("open 4 0 0 1 -1 critical.txt"), 0);
        ASSERT_EQ(dying.ask("lines 1 5000 line"), 0);
        dying.tell("critical 257");
        EXPECT_EQ(dying.exit_code(), 1);
        EXPECT_EQ(read_whole_file("critical.txt"), lines_text("line", 1, 5000));
    }
    probe ending(false, true);
    ASSERT_EQ(ending.ask("open 4 0 0 1 -1 end.txt"), 0);
    ASSERT_EQ(ending.ask("lines 1 5000 line"), 0);
    ending.tell("end");
    // END closes every file before its closing prompt, which waits for a key for ever here.
    std::string seen;
    for (int i = 0; i < 500 && seen != lines_text("line", 1, 5000); i++) {
        usleep(20000);
        seen = read_whole_file("end.txt");
    }
    EXPECT_EQ(seen, lines_text("line", 1, 5000));
    ending.kill_now();
}

} // namespace
