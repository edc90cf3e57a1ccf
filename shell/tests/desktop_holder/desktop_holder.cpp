// Holds Wine's desktop for a whole test session. The desktop process starts with the first
// program that uses windows and inherits that program's output; it ends a moment after the
// last such program has gone. Under CTest that makes it start again and again, each time with
// one test's output, and CTest then waits for the desktop to end before it counts that test
// done. Started by the test script ahead of CTest, with its output away, this program keeps
// the one desktop alive until the script ends it; it shows no window.
// Argument: a file to write once the desktop is there and draws windows (the script waits for
// it). Exits 1 when the desktop could not give a window: under load Wine's desktop process can
// take longer to start than a program waits for it, and that program then has no display
// driver ("The explorer process failed to start"); the script starts the holder once more.
#include <windows.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    // A message-only window ties the program to the desktop; the desktop's own window exists
    // once GetDesktopWindow has answered.
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window || !GetDesktopWindow()) return 1;
    // A message-only window needs no display driver; a top-level one does (never shown).
    HWND probe = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!probe) return 1;
    DestroyWindow(probe);
    FILE* ready = fopen(argv[1], "w");
    if (!ready) return 1;
    fclose(ready);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}
