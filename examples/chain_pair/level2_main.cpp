// Process entry of LEVEL2.BAS.
#include "examples/chain_pair/chain_pair.h"
#include "runtime/process/startup.h"

int main(int argc, char** argv) {
    return runtime_main(argc, argv, level2_main);
}
