// Shows one message box and prints the answer, for the window tests.
//
// Usage: msgbox_probe TEXT TITLE yesno|ok
// Prints the result number (1 OK, 6 Yes, 7 No, 0 no box) on stdout and exits 0; a bad command
// line exits 2.
#include "runtime/platform/message_box.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 4 || (strcmp(argv[3], "yesno") != 0 && strcmp(argv[3], "ok") != 0)) {
        fprintf(stderr, "usage: msgbox_probe TEXT TITLE yesno|ok\n");
        return 2;
    }
    const int result = platform_message_box(argv[1], argv[2], strcmp(argv[3], "yesno") == 0);
    printf("%d\n", result);
    return 0;
}
