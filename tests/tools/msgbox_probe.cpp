// Shows message boxes and prints the answers, for the window tests.
//
// Usage: msgbox_probe TEXT TITLE yesno|ok [TEXT TITLE yesno|ok]...
// One box shows on the calling thread; with several, each has a thread of its own and all are
// open at once. Prints each result (1 OK, 6 Yes, 7 No, 0 no box) on a line, in argument order,
// and exits 0; a bad command line exits 2.
#include "runtime/platform/message_box.h"

#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct box_request {
    const char* text = "";
    const char* title = "";
    bool yes_no = false;
    int result = 0;
};

void show(box_request* request) {
    request->result = platform_message_box(request->text, request->title, request->yes_no);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<box_request> requests;
    for (int i = 1; i + 2 < argc; i += 3) {
        const bool yes_no = strcmp(argv[i + 2], "yesno") == 0;
        if (!yes_no && strcmp(argv[i + 2], "ok") != 0) break;
        requests.push_back(box_request{argv[i], argv[i + 1], yes_no, 0});
    }
    if (requests.empty() || int(requests.size()) * 3 != argc - 1) {
        fprintf(stderr, "usage: msgbox_probe TEXT TITLE yesno|ok [TEXT TITLE yesno|ok]...\n");
        return 2;
    }
    if (requests.size() == 1) {
        show(&requests[0]);
    } else {
        std::vector<std::thread> threads;
        for (box_request& request : requests)
            threads.emplace_back(show, &request);
        for (std::thread& thread : threads)
            thread.join();
    }
    for (const box_request& request : requests)
        printf("%d\n", request.result);
    return 0;
}
