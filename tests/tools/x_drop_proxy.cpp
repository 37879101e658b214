// Plays an X server that is resetting: listens as a display of its own, drops the first few
// connections the moment they arrive (as a server that has just lost its last client does) and
// passes every later one through to the real server named by $DISPLAY, file descriptors included
// (shared-memory drawing hands some over).
//
// Usage: x_drop_proxy DROP_COUNT
// Prints the display number it answers on (":N") once it listens, then serves until killed.
// DROP_COUNT -1 drops every connection.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// Xlib tries the abstract socket "@/tmp/.X11-unix/XN" first, then the file of that name.
bool socket_address(int display, bool abstract, sockaddr_un* address, socklen_t* length) {
    memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    char* path = address->sun_path + (abstract ? 1 : 0);
    const int n = snprintf(path, sizeof address->sun_path - 1, "/tmp/.X11-unix/X%d", display);
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + (abstract ? 1 : 0) + size_t(n) +
                        (abstract ? 0 : 1));
    return n > 0;
}

int connect_to_display(int display) {
    for (bool abstract : {true, false}) {
        sockaddr_un address;
        socklen_t length = 0;
        socket_address(display, abstract, &address, &length);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0) return -1;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
        close(fd);
    }
    return -1;
}

// Copies bytes and passed descriptors from one socket to the other until either side closes.
void pump(int from, int to) {
    char data[65536];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 16)];
    for (;;) {
        iovec io{data, sizeof data};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(from, &message, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        io.iov_len = size_t(n);
        if (message.msg_controllen == 0) message.msg_control = nullptr;
        if (sendmsg(to, &message, MSG_NOSIGNAL) != n) break;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; i++)
                close(reinterpret_cast<int*>(CMSG_DATA(c))[i]);
        }
    }
    shutdown(from, SHUT_RDWR);
    shutdown(to, SHUT_RDWR);
}

void pass_through(int client, int server) {
    std::thread back(pump, server, client);
    pump(client, server);
    back.join();
    close(client);
    close(server);
}

} // namespace

int main(int argc, char** argv) {
    const char* real = getenv("DISPLAY");
    if (argc != 2 || !real || real[0] != ':') {
        fprintf(stderr, "usage: DISPLAY=:N x_drop_proxy DROP_COUNT\n");
        return 2;
    }
    const int real_display = atoi(real + 1);
    long drops_left = strtol(argv[1], nullptr, 10);
    // An abstract socket needs no file and cannot collide: take the first free number from 200.
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    int display = 200;
    for (; display < 1000; display++) {
        sockaddr_un address;
        socklen_t length = 0;
        socket_address(display, true, &address, &length);
        char lock_file[64];
        snprintf(lock_file, sizeof lock_file, "/tmp/.X%d-lock", display);
        if (access(lock_file, F_OK) == 0) continue; // a real server uses this number
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) == 0) break;
    }
    if (display == 1000 || listen(listener, 16) != 0) {
        fprintf(stderr, "x_drop_proxy: no display number to listen on\n");
        return 1;
    }
    printf(":%d\n", display);
    fflush(stdout);
    for (;;) {
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) continue;
        if (drops_left != 0) {
            if (drops_left > 0) drops_left--;
            close(client);
            continue;
        }
        const int server = connect_to_display(real_display);
        if (server < 0) {
            close(client);
            continue;
        }
        std::thread(pass_through, client, server).detach();
    }
}
