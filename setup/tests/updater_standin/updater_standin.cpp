// Stands as "VEXA+ Updater.exe" in the start check's tests: writes the command line it was
// started with, exactly as Windows hands it over, to "updater_started.txt" in its working
// folder (the game program's folder), and ends.
#include <windows.h>
#include <stdio.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const char* line = GetCommandLineA();
    FILE* file = fopen("updater_started.txt.part", "wb");
    if (!file) return 1;
    const bool ok = fwrite(line, 1, strlen(line), file) == strlen(line);
    if (fclose(file) != 0 || !ok) return 1;
    // Whole or not at all: the tests wait for the file's name.
    return MoveFileExA("updater_started.txt.part", "updater_started.txt", MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
