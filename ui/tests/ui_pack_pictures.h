#pragma once
// Device tests that draw the built packs' pictures: the program folder the build fills beside
// the test program (VEXA_BIN_FROM_TESTS, which the test's CMake defines as a path relative to
// the test program's folder), and the pack pictures decoded as the program decodes them (for
// UiPromptHooks). Main thread.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "base/tests/test_files.h"
#include "textures/tex_replace.h"

inline std::string test_bin_folder(void) {
    std::string relative = VEXA_BIN_FROM_TESTS;
    for (char& c : relative)
        if (c == '/') c = '\\';
    return test_files::program_folder() + "\\" + relative;
}

inline uint32_t* test_decode_pack_picture(const uint8_t* bytes, size_t size, uint32_t* width,
                                          uint32_t* height) {
    IWICImagingFactory* factory = tex_main_imaging_factory();
    return factory ? tex_decode_picture(factory, bytes, size, width, height) : nullptr;
}
