// Process entry of the music-box example.
#include "examples/music_box/music_box.h"
#include "runtime/process/startup.h"

int main(int argc, char** argv) {
    return runtime_main(argc, argv, music_box_main);
}
