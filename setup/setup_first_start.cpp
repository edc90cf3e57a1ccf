// The first start's flow: the first-start window's states and texts, the search for the
// collection, the folder picker, the import with its progress, the outcome, and the desktop
// shortcut. Main thread; the import runs on it and its progress callback pumps the window.
#include "setup/import.h"
#include "setup/setup.h"
#include "setup/setup_window.h"
#include "base/log.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <stdio.h>
#include <wchar.h>

// Runs the first-start window as a loop of messages and actions. next_action dispatches a message
// and hands back the action left in setup_window.pending; action 0 leads through search, and if
// need be pick_folder, to run_import. The import blocks that loop, so setup_import_progress
// redraws and pumps messages meanwhile, and setup_show_result then puts the window into state 2 on
// success or back to state 0 for another try. The routines share setup_window, and g_game_folder
// must be filled before an import starts. setup_offer_shortcut uses the same window and loop for
// the shortcut alone.
static const wchar_t INTRO[] =
    L"This game requires Kestrova on Steam.\nPlease press the button below to auto-detect its "
    L"installation and copy the necessary assets.";
static const wchar_t INTRO_JA[] =
    L"このゲームには、Steam版「ケストローバ」が必要です。\n下のボタンを押して、インストール先を"
    L"自動検出し、必要なデータをコピーしてください。";
// Index 0 is the English text and 1 the Japanese, as in setup_window.caption and counters.
static const wchar_t* const CAPTION[2] = {L"Copying and converting KSTR files:",
                                          L"KSTRのファイルをコピー・変換中:"};

// The import's target in wide characters, set by setup_first_start; the extra place is for the
// terminator.
static wchar_t g_game_folder[SETUP_FOLDER_MAX + 1];

// Messages are pumped at once because the caller goes on to a blocking call, during which the main
// loop does not run.
static void busy_texts(const wchar_t* english, const wchar_t* japanese) {
    setup_set_texts(L"", english, L"", japanese);
    setup_pump_messages();
}

// The import from a found or accepted folder, and its outcome shown.
static void run_import(const wchar_t* source) {
    setup_window.caption[0] = CAPTION[0];
    setup_window.caption[1] = CAPTION[1];
    setup_window.progress = 0;
    setup_window.done = setup_window.total = 0;
    // Zero makes the last repaint look long past, so the first progress report is not held back by
    // the 100 ms limit.
    setup_window.last_repaint = 0;
    setup_canvas.haze_dirty = 1;
    setup_compose();
    wchar_t message[700];
    // Keeps the log line below well defined should the import write no message.
    message[0] = 0;
    int result = import_collection(source, g_game_folder, setup_import_progress, message, 700);
    // The window shows its own texts for the outcome; the import's own sentence (its reason) is
    // kept in the log.
    log_line("the collection: the import from %ls ended with %d: %ls", source, result, message);
    // Results 1 and 0 pass through unchanged. Every other one becomes -1, with its cause in
    // reason: -2 gives 1 (disk space), -3 gives 2 (modified files), anything else gives 0 (general
    // failure).
    if (result != 1 && result != 0) {
        if (result == -2) {
            setup_window.reason = 1;
            setup_window.needed = import_bytes_needed();
        } else {
            setup_window.reason = result == -3 ? 2 : 0;
        }
        result = -1;
    }
    setup_show_result(result);
}

// The status goes above the introduction, so the instructions stay readable for another try.
static void not_found_texts(const wchar_t* english, const wchar_t* japanese) {
    setup_set_texts(english, INTRO, japanese, INTRO_JA);
}

// Names the picker's own window, so that its title says what to pick.
static int CALLBACK picker_callback(HWND dialog, UINT message, LPARAM, LPARAM title) {
    // title is the lParam of the BROWSEINFOW, handed back by the dialog; it points to a string
    // literal and so outlives the dialog.
    if (message == BFFM_INITIALIZED) SetWindowTextW(dialog, reinterpret_cast<const wchar_t*>(title));
    return 0;
}

static void pick_folder(void) {
    // The new dialog style needs COM initialised on this thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const wchar_t* title =
        setup_window.japanese ? L"「ケストローバ」のフォルダを選択してください" : L"Pick the Kestrova folder";
    BROWSEINFOW info = {};
    info.hwndOwner = setup_window.window;
    info.lpszTitle = title;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    info.lpfn = picker_callback;
    info.lParam = reinterpret_cast<LPARAM>(title);
    PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
    wchar_t picked[MAX_PATH] = {};
    const bool have = list && SHGetPathFromIDListW(list, picked);
    if (list) CoTaskMemFree(list);
    // Only a successful CoInitializeEx may be balanced; it fails if the thread already uses
    // another threading model.
    if (SUCCEEDED(com)) CoUninitialize();
    if (!have) return; // state 0 with the not-found status stays
    wchar_t found[SETUP_FOLDER_MAX + 1] = {};
    // The import gets found, the folder written by this check, and not the picked path itself.
    if (!import_check_picked_folder(picked, found)) {
        not_found_texts(L"Invalid game source.", L"無効なゲームソースです。");
        return;
    }
    setup_window.busy = 1;
    setup_set_state(1);
    setup_window.progress = 0;
    busy_texts(L"Checking the game source...", L"ゲームソースを確認しています…");
    run_import(found);
}

// Tries the automatic search first and falls back to the folder picker. -1 stands for no progress
// to show; run_import sets it to 0 once a source is known.
static void search(void) {
    setup_window.progress = -1;
    setup_window.busy = 1;
    setup_set_state(1);
    busy_texts(L"Looking for the Kestrova...", L"「ケストローバ」を探しています…");
    wchar_t found[SETUP_FOLDER_MAX + 1] = {};
    if (import_find_collection(found)) {
        run_import(found);
        return;
    }
    // The window returns to state 0 before the picker opens, so that cancelling the picker needs
    // no further change.
    setup_window.busy = 0;
    setup_set_state(0);
    not_found_texts(L"Kestrova was not found.", L"「ケストローバ」が見つかりませんでした。");
    pick_folder();
}

// Takes 1 for success, 0 for an invalid source and -1 for a failure, whose text is chosen by
// reason; run_import must therefore set reason before calling with -1.
void setup_show_result(int result) {
    SetupWindow& sw = setup_window;
    sw.progress = -1;
    sw.busy = 0;
    sw.caption[0] = sw.caption[1] = nullptr;
    if (result == 1) {
        setup_set_state(2);
        sw.ticked = 1;
        sw.zoom[0] = 1.08;
        sw.zoom[1] = 1.0;
        sw.selected = 0;
        setup_set_texts(L"", L"Done.", L"", L"完了しました。");
        return;
    }
    setup_set_state(0);
    sw.selected = 0;
    if (result == 0) {
        not_found_texts(L"Invalid game source.", L"無効なゲームソースです。");
    } else if (sw.reason == 2) {
        setup_set_texts(L"", INTRO, L"", INTRO_JA);
        // Paints the reset window now, before the message box holds up this function.
        if (sw.window) UpdateWindow(sw.window);
        MessageBoxW(
            sw.window,
            sw.japanese
                ? L"Steamのファイルが変更されています。Steamのゲームのプロパティからファイルの整合性を"
                  L"確認して元に戻し、もう一度お試しください。"
                : L"The Steam files have been modified. Please verify their integrity in the game's "
                  L"properties on Steam to restore the game's files and try again.",
            L"Vexalon", MB_OK | MB_ICONINFORMATION);
    } else if (sw.reason == 1) {
        wchar_t english[SETUP_TEXT_MAX], japanese[SETUP_TEXT_MAX];
        // Whole megabytes of 1048576 bytes: 524288000 bytes are shown as 500.
        const unsigned long long mb = sw.needed / 1048576ull;
        swprintf(english, SETUP_TEXT_MAX, L"Not enough disk space (%llu MB needed).", mb);
        swprintf(japanese, SETUP_TEXT_MAX, L"空き容量が足りません（%lluMB必要です）。", mb);
        not_found_texts(english, japanese);
    } else {
        not_found_texts(L"Copying the game's files failed.", L"ファイルのコピーに失敗しました。");
    }
}

// Called by the import on the main thread, so time spent here delays the copying.
void setup_import_progress(uint64_t done, uint64_t total) {
    SetupWindow& sw = setup_window;
    sw.done = done;
    sw.total = total;
    const uint64_t now = setup_clock_ms();
    // Repaints come at least 100 ms apart, but the report with done equal to total always gets
    // through, so the final figures are shown. Messages are pumped either way to keep the window
    // responsive.
    if (now - sw.last_repaint < 100 && done != total) {
        setup_pump_messages();
        return;
    }
    sw.last_repaint = now;
    const unsigned long long done_mb = done / 1048576ull, total_mb = total / 1048576ull;
    swprintf(sw.counters[0], SETUP_COUNTER_MAX, L"%llu of %llu", done_mb, total_mb);
    swprintf(sw.counters[1], SETUP_COUNTER_MAX, L"%llu / %llu", done_mb, total_mb);
    // Progress is in thousandths: 300 MB of 1200 MB gives 250. A total of zero gives 0 instead of
    // a division by zero.
    sw.progress = total ? (int)(done * 1000 / total) : 0;
    if (sw.state != 1) setup_set_state(1);
    setup_canvas.haze_dirty = 1;
    setup_compose();
    // This only marks the window for painting; the pump below lets the paint message be handled.
    if (sw.window) InvalidateRect(sw.window, nullptr, FALSE);
    sw.repaints++;
    setup_pump_messages();
}

// Waits for the window's next message and dispatches it: the pending action taken from it, or
// -2 when the wait ended the queue.
static int next_action(void) {
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; both end the caller's loop.
    if (GetMessageW(&message, nullptr, 0, 0) <= 0) return -2;
    TranslateMessage(&message);
    DispatchMessageW(&message);
    const int action = setup_window.pending;
    // Reset to -1, meaning no action, so that one press is acted on once.
    setup_window.pending = -1;
    return action;
}

// Returns 1 only through action 3, and 0 when the folder is unusable, the window cannot open or
// the user leaves. The window is closed before each return that follows its opening.
int setup_first_start(const char* game_folder, int japanese) {
    const int n = game_folder ? MultiByteToWideChar(CP_ACP, 0, game_folder, -1, nullptr, 0) : 0;
    // n counts the terminator, hence the + 1; a null or unconvertible folder gives 0 and is
    // refused too.
    if (n <= 0 || n > (int)SETUP_FOLDER_MAX + 1) {
        log_line("setup: the game folder is longer than %u characters: the first start cannot import into it",
                 SETUP_FOLDER_MAX);
        return 0;
    }
    MultiByteToWideChar(CP_ACP, 0, game_folder, -1, g_game_folder, SETUP_FOLDER_MAX + 1);
    SetupWindow& sw = setup_window;
    sw.japanese = japanese ? 1 : 0;
    sw.offer_mode = 0;
    sw.busy = 0;
    sw.progress = -1;
    sw.caption[0] = sw.caption[1] = nullptr;
    sw.ticked = 1;
    sw.reason = 0;
    if (!setup_open_window()) return 0;
    setup_set_texts(L"", INTRO, L"", INTRO_JA);
    for (;;) {
        const int action = next_action();
        if (action == -2 || action == 2) {
            setup_close_window();
            return 0;
        }
        if (action == 3) {
            if (sw.ticked) setup_make_shortcut(nullptr);
            setup_close_window();
            return 1;
        }
        // Runs the whole search and import before returning here; the loop then waits for the next
        // action, be it another try or the finish.
        if (action == 0) search();
    }
}

// Returns 1 once the window was shown, whether or not a shortcut was made. offer_mode is cleared
// on both ways out, so it does not outlast this call.
int setup_offer_shortcut(int japanese) {
    SetupWindow& sw = setup_window;
    sw.japanese = japanese ? 1 : 0;
    sw.offer_mode = 1;
    sw.ticked = 1;
    sw.busy = 0;
    sw.progress = -1;
    sw.caption[0] = sw.caption[1] = nullptr;
    for (auto& text : sw.texts)
        text[0] = 0;
    if (!setup_open_window()) {
        sw.offer_mode = 0;
        return 0;
    }
    for (;;) {
        const int action = next_action();
        if (action == -2) break;
        // Both actions close the window and respect the tick; only the end of the message queue
        // skips the shortcut.
        if (action == 2 || action == 3) {
            if (sw.ticked) setup_make_shortcut(nullptr);
            break;
        }
    }
    setup_close_window();
    sw.offer_mode = 0;
    return 1;
}

// A null folder means the user's desktop. The link gets a fixed name, so a repeated call writes to
// the same file.
bool setup_make_shortcut(const wchar_t* folder) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool made = false;
    wchar_t program[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameW(nullptr, program, MAX_PATH + 1);
    wchar_t* desktop = nullptr;
    // A path that was cut returns the full buffer size, MAX_PATH + 1, and is refused here.
    if (n > 0 && n <= MAX_PATH) {
        wchar_t program_folder[MAX_PATH + 1];
        wcscpy(program_folder, program);
        wchar_t* slash = wcsrchr(program_folder, L'\\');
        if (slash) *slash = 0;
        const wchar_t* place = folder;
        if (!place && SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &desktop)))
            place = desktop;
        wchar_t link_path[MAX_PATH + 16];
        if (place && swprintf(link_path, MAX_PATH + 16, L"%ls\\VEXA+.lnk", place) > 0) {
            IShellLinkW* link = nullptr;
            if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link)))) {
                link->SetPath(program);
                // Makes the program start in its own folder when opened through the link.
                link->SetWorkingDirectory(program_folder);
                link->SetIconLocation(program, 0);
                link->SetDescription(L"VEXA+");
                IPersistFile* file = nullptr;
                // The link object is written to disk through its second interface, IPersistFile;
                // each interface obtained needs its own Release, before COM is uninitialised.
                if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
                    made = SUCCEEDED(file->Save(link_path, TRUE));
                    file->Release();
                }
                link->Release();
            }
        }
    }
    // place may point into this string, so it is freed only after the link has been saved.
    if (desktop) CoTaskMemFree(desktop);
    if (SUCCEEDED(com)) CoUninitialize();
    if (made)
        log_line("shortcut: VEXA+ made on the desktop");
    else
        log_line("shortcut: the desktop's shortcut could not be made");
    return made;
}
