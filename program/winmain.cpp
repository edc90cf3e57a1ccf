/*
 * Hands the C runtime's argument count and list to app_main, whose result becomes the process's
 * exit code.
 */
#include <windows.h>
#include <stdlib.h>

#include "shell/app.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return app_main(__argc, __argv); }
