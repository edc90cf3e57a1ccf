# The toolkit's page drawn on the device (the machine's software device, under Xvfb and Wine)
# through the real renderer, with the renderer's device-test helpers; alone, as the renderer's
# own device tests.
# Each run keeps its picture, ui_page.png, in this folder.
file(GLOB ui_gpu_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/ui_gpu/*.cpp")
vexa_test(ui_gpu_tests SOURCES ${ui_gpu_sources} ${CMAKE_SOURCE_DIR}/draw/tests/vkr_gpu/vkr_gpu_fixture.cpp
          LIBS vexa_ui vexa_draw z CONNECTED PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
