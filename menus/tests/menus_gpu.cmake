# The training pages drawn on the device (the machine's software device, under Xvfb and Wine)
# through paint's window layer and the real renderer, read back and checked at probe points;
# alone, as the renderer's own device tests. Each run keeps its pictures (training_*.png) in
# this folder.
file(GLOB menus_gpu_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/menus_gpu/*.cpp")
vexa_test(menus_gpu_tests SOURCES ${menus_gpu_sources}
          LIBS vkr_gpu_fixture vexa_menus vexa_ui vexa_draw vexa_textures z netset_double CONNECTED PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
add_dependencies(menus_gpu_tests vexa_packs)
file(RELATIVE_PATH vexa_bin_from_menus_gpu_tests "${CMAKE_CURRENT_BINARY_DIR}" "${VEXA_BIN_DIR}")
target_compile_definitions(menus_gpu_tests PRIVATE VEXA_BIN_FROM_TESTS="${vexa_bin_from_menus_gpu_tests}")
