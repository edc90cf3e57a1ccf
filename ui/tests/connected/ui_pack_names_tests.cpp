// The built icons pack holds a picture under every name of the names' list, read as the program
// reads it: its lookups over the build's program folder, decoded by the imaging component as
// the program decodes them.
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "base/cfg.h"
#include "shell/tests/host_fixtures.h"
#include "ui/tests/ui_pack_pictures.h"
#include "ui/ui_icon_names.h"
#include "ui/ui_prompts.h"

namespace {

TEST(UiPackNames, EveryNameOfTheListIsAPictureOfTheBuiltPack) {
    char saved[sizeof port_settings.program_folder];
    snprintf(saved, sizeof saved, "%s", port_settings.program_folder);
    snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s",
             test_bin_folder().c_str());
    ui_prompts_reset_for_tests();
    const UiPromptHooks parts = ui_prompt_hooks;
    ui_prompt_hooks.decode_picture = test_decode_pack_picture;
    LogReader log;
    int names = 0;
    ui_icon_names::for_each([&](const char* name) {
        names++;
        int32_t w = 0, h = 0;
        const uint32_t* pixels = ui_button_picture_pixels(name, &w, &h);
        EXPECT_NE(pixels, nullptr) << "data\\ASSETS\\icons.pak has no picture " << name;
        EXPECT_GT(w, 0) << name;
        EXPECT_GT(h, 0) << name;
        uint32_t ink = 0;
        for (int32_t i = 0; pixels && i < w * h; i++)
            ink |= pixels[i] >> 24;
        EXPECT_NE(ink, 0u) << name << " is wholly transparent";
    });
    EXPECT_GT(names, 150);
    // The flags as large as the language question draws them on the largest scale: 190 x 115
    // units at 480 DPI.
    for (const char* flag : ui_icon_names::FLAGS) {
        int32_t w = 0, h = 0;
        ui_button_picture_pixels(flag, &w, &h);
        EXPECT_EQ(w, 950) << flag;
        EXPECT_EQ(h, 575) << flag;
    }
    EXPECT_EQ(log.count("buttons' pictures:"), 0) << log.since();
    ui_prompts_reset_for_tests();
    ui_prompt_hooks = parts;
    snprintf(port_settings.program_folder, sizeof port_settings.program_folder, "%s", saved);
}

} // namespace
