# The toolkit's page drawn on the device (the machine's software device, under Xvfb and Wine)
# through the real renderer, with the renderer's device-test helpers; alone, as the renderer's
# own device tests.
# Each run keeps its pictures (ui_page.png, hud_panels.png, hud_screen.png, hud_online.png) in
# this folder. The online panels' answers come from the online set's test double.
file(GLOB ui_gpu_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/ui_gpu/*.cpp")
vexa_test(ui_gpu_tests SOURCES ${ui_gpu_sources}
          LIBS vkr_gpu_fixture vexa_ui vexa_draw vexa_textures z netset_double CONNECTED PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
# The HUD's page reads the built icons pack from the test program's folder.
add_dependencies(ui_gpu_tests vexa_packs)
file(RELATIVE_PATH vexa_bin_from_ui_gpu_tests "${CMAKE_CURRENT_BINARY_DIR}" "${VEXA_BIN_DIR}")
target_compile_definitions(ui_gpu_tests PRIVATE VEXA_BIN_FROM_TESTS="${vexa_bin_from_ui_gpu_tests}")
