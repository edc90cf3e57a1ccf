// The updater program's entry.
#include "updater/upd.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    return upd_main();
}
