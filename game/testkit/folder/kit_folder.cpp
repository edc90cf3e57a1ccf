// kit_folder <folder>: writes a kit-made game folder (the start-up frame's files, minimal and
// valid) for running VEXA+.exe without the disc's files: scripts/run.sh <folder>. The files
// the program's own file table does not name stay unread; power-on and the boot run.
#include "game/testkit/kit.h"
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: kit_folder <folder>\n");
        return 2;
    }
    kit_reset();
    KitDisc disc(argv[1]);
    disc.put_start_up_files();
    printf("kit_folder: the start-up files written to %s\n", disc.folder().c_str());
    return 0;
}
