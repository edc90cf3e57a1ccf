// Holds Wine's desktop for a whole test session. The desktop process starts with the first
// program that uses windows and inherits that program's output; it ends a moment after the
// last such program has gone. Under CTest that makes it start again and again, each time with
// one test's output, and CTest then waits for the desktop to end before it counts that test
// done. Started by the test script ahead of CTest, with its output away, this program keeps
// the one desktop alive until the script ends it; it shows no window.
// Argument: a file to write once the desktop is there (the script waits for it).
#include <windows.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    // A message-only window ties the program to the desktop; the desktop's own window exists
    // once GetDesktopWindow has answered.
    HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!window || !GetDesktopWindow()) return 1;
    FILE* ready = fopen(argv[1], "w");
    if (!ready) return 1;
    fclose(ready);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}
