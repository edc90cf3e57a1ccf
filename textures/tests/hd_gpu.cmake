# The HD pictures drawn on the device (the machine's software device, under Xvfb and Wine),
# with the renderer's device-test helpers; alone, as the renderer's own device tests.
file(GLOB hd_gpu_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/hd_gpu/*.cpp")
vexa_test(hd_gpu_tests SOURCES ${hd_gpu_sources}
          LIBS vkr_gpu_fixture vexa_textures z CONNECTED PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
