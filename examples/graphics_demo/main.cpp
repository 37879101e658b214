// Process entry of the graphics demonstration.
#include "examples/graphics_demo/graphics_demo.h"
#include "runtime/process/startup.h"

int main(int argc, char** argv) {
    return runtime_main(argc, argv, graphics_demo_main);
}
