#pragma once
// Small file and process helpers of the tests (the shell's tests and their child programs).
// Every test writes only into a fresh folder of its own under the system's temporary folder.

#include <windows.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace test_files {

// The crash child's exit code when the log never showed its lock held.
enum { CHILD_LOG_NEVER_HELD = 76 };

// A new, empty folder under the temporary folder, unique to this process and call.
inline std::string make_temp_folder(const char* tag) {
    static unsigned counter;
    char temp[MAX_PATH];
    DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp) return std::string();
    for (int attempt = 0; attempt < 1000; attempt++) {
        char folder[MAX_PATH + 64];
        snprintf(folder, sizeof folder, "%svexa-%s-%lu-%u", temp, tag, GetCurrentProcessId(), counter++);
        if (CreateDirectoryA(folder, nullptr)) return folder;
    }
    return std::string();
}

inline void remove_tree(const std::string& folder);

// A fresh temporary folder, removed with everything in it when the holder goes.
struct TempFolder {
    std::string path;
    explicit TempFolder(const char* tag) : path(make_temp_folder(tag)) {}
    ~TempFolder() { remove_tree(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string operator/(const std::string& name) const { return path + "\\" + name; }
};

inline bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline std::string read(const std::string& path) {
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    fclose(file);
    return text;
}

inline bool write(const std::string& path, const std::string& text) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && ok;
}

// A game folder as an import makes it: "1ST_READ.BIN", a few others, and the import's source
// note (with which the start takes the folder as holding the game's files).
inline void make_game_folder(const std::string& folder) {
    CreateDirectoryA(folder.c_str(), nullptr);
    write(folder + "\\1ST_READ.BIN", std::string(2048, '\x5A'));
    write(folder + "\\SOUND.BIN", std::string(512, '\x01'));
    write(folder + "\\TITLE.BIN", std::string(256, '\x02'));
    CreateDirectoryA((folder + "\\KSTR").c_str(), nullptr);
    write(folder + "\\KSTR\\SOURCE.TXT", "made by the tests\r\n");
}

// The text's lines, without their "\r\n" or "\n".
inline std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

inline std::string without_cr(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
    return out;
}

inline void remove_tree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                remove_tree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// The running program's folder.
inline std::string program_folder() {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    if (length == 0 || length >= sizeof path) return std::string();
    std::string text(path, length);
    return text.substr(0, text.find_last_of('\\'));
}

// A file the build made: name in the folder relative (with '/' or '\\') to the running
// program's folder, as a test's CMake gives the built program's place (VEXA_BIN_FROM_TESTS).
inline std::string built_path(const char* relative, const char* name) {
    std::string path = program_folder() + "\\" + relative + "\\" + name;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// Runs a program in folder and waits for it (at most a minute, then it is ended). Returns its
// exit code, or -1 when it could not start or did not end.
inline long run(const std::string& program, const std::string& arguments, const std::string& folder) {
    std::string command = "\"" + program + "\"" + (arguments.empty() ? "" : " " + arguments);
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                        &startup, &process))
        return -1;
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    } else {
        GetExitCodeProcess(process.hProcess, &code);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code == (DWORD)-1 ? -1 : (long)code;
}

// The Unix path of a Windows path, through Wine ("" outside Wine or for a path it cannot map).
inline std::string unix_path(const std::string& windows_path) {
    typedef char*(CDECL * UnixName)(const WCHAR*);
    UnixName name = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!name) return std::string();
    WCHAR wide[MAX_PATH * 2];
    if (!MultiByteToWideChar(CP_ACP, 0, windows_path.c_str(), -1, wide, MAX_PATH * 2)) return std::string();
    char* unix_name = name(wide);
    if (!unix_name) return std::string();
    std::string result = unix_name;
    HeapFree(GetProcessHeap(), 0, unix_name);
    return result;
}

// Runs a command of the Unix shell (inside "/bin/sh -c \"...\"": quote with single quotes) and
// waits until it ended, at most timeout_ms: its exit status, -1 when it could not be started or
// did not end in time. Wine does not follow a Unix child, so the shell leaves the status in a
// file of folder, moved into place whole; the file's appearance is the sign that it ended.
inline int run_unix(const std::string& command, const std::string& folder, DWORD timeout_ms = 120000) {
    const std::string done = folder + "\\unix-status";
    DeleteFileA(done.c_str());
    const std::string status = unix_path(done);
    if (status.empty()) return -1;
    const std::string line = "/bin/sh -c \"" + command + "; echo $? > '" + status + ".part' && mv '" +
                             status + ".part' '" + status + "'\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    std::vector<char> text(line.begin(), line.end());
    text.push_back(0);
    if (!CreateProcessA("/bin/sh", text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        fprintf(stderr, "cannot run %s: error %lu\n", command.c_str(), GetLastError());
        return -1;
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    FILE* file = nullptr;
    for (DWORD waited = 0; waited < timeout_ms && !file; waited += 10) {
        file = fopen(done.c_str(), "rb");
        if (!file) Sleep(10);
    }
    if (!file) {
        fprintf(stderr, "%s did not end in %lu ms\n", command.c_str(), (unsigned long)timeout_ms);
        return -1;
    }
    int result = -1;
    if (fscanf(file, "%d", &result) != 1) result = -1;
    fclose(file);
    return result;
}

} // namespace test_files
