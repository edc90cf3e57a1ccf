#pragma once
// What the benchmarks of the toolkit and the pages share: texture operations that stand in for
// the renderer's and copy every upload (as its staging copy would), so that letters and
// pictures have their boxes and the figures are the code's own, and the fonts pack the build
// made, found from the benchmark's own folder (build/bench).
#include <windows.h>
#include <string.h>
#include <string>
#include <vector>

#include "ui/ui_fonts.h"
#include "ui/ui_list.h"

namespace bench_hooks {

inline std::vector<uint32_t> staging;

inline const UiTextureHooks COPYING = {
    [](int32_t, int32_t, int32_t) { return 1; },
    [](int32_t, int32_t, int32_t, int32_t w, int32_t h, const uint32_t* pixels) {
        const size_t n = size_t(w) * size_t(h);
        if (staging.size() < n) staging.resize(n);
        memcpy(staging.data(), pixels, 4 * n);
    },
    [](int32_t) {},
};

inline std::string built_pack(void) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, n);
    folder = folder.substr(0, folder.find_last_of('\\'));
    return folder + "\\..\\bin\\data\\ASSETS\\fonts.pak";
}

// Installs the copying texture operations and the built pack's faces: the fonts it added.
inline int start(void) {
    ui_set_texture_hooks(&COPYING);
    wchar_t menu[UI_FACE_NAME] = L"", second[UI_FACE_NAME] = L"", japanese[UI_FACE_NAME] = L"";
    const int fonts = ui_fonts_pak_load(built_pack().c_str(), menu, second, japanese);
    if (fonts > 0) ui_fonts_place_faces(menu, second, japanese);
    return fonts;
}

} // namespace bench_hooks
