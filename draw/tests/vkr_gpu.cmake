# The Vulkan renderer's tests on a real device (the machine's software device, under Xvfb and
# Wine): each test case runs in a process of its own, which opens one window and one renderer.
file(GLOB vkr_gpu_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/vkr_gpu/*.cpp")
# They run alone: their windows share the screen that screenshots and xdotool look at.
vexa_test(vkr_gpu_tests SOURCES ${vkr_gpu_sources} LIBS vexa_draw z CONNECTED PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)

# The same drawing once more under the host's validation layer, which must be seen loaded in
# every run (the loader's layer log) and must report no error.
add_test(NAME vkr_gpu_validation
         COMMAND sh "${CMAKE_CURRENT_SOURCE_DIR}/vkr_gpu/validation.sh" "${CMAKE_BINARY_DIR}/wine-run"
                 "$<TARGET_FILE:vkr_gpu_tests>")
set_tests_properties(vkr_gpu_validation PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
