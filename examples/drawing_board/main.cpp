// Process entry of the drawing-board example.
#include "examples/drawing_board/drawing_board.h"
#include "runtime/process/startup.h"

int main(int argc, char** argv) {
    return runtime_main(argc, argv, drawing_board_main);
}
