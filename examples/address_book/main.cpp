// Process entry of the address-book example.
#include "examples/address_book/address_book.h"
#include "runtime/process/startup.h"

int main(int argc, char** argv) {
    return runtime_main(argc, argv, address_book_main);
}
