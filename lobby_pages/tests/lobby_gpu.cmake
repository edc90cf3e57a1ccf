# The lobby pages drawn on the device (the machine's software device, under Xvfb and Wine)
# through paint's window layer and the real renderer, read back and checked at probe points;
# alone, as the renderer's own device tests. Each run keeps its pictures (lobby_*.png) in this
# folder.
file(GLOB lobby_gpu_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/lobby_gpu/*.cpp")
vexa_test(lobby_pages_gpu_tests SOURCES ${lobby_gpu_sources}
          LIBS vkr_gpu_fixture vexa_lobby_pages vexa_ui vexa_draw vexa_textures z CONNECTED PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
add_dependencies(lobby_pages_gpu_tests vexa_packs)
