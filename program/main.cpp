// Process entry of the quiz.
#include "program/quiz.h"
#include "runtime/process/startup.h"

int main(int argc, char** argv) {
    return runtime_main(argc, argv, quiz_main);
}
