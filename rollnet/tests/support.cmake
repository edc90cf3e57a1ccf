# The test game, the test peer and the simulated line: shared by the tests, the host program
# and the benchmark.
file(GLOB rollnet_support_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp")
add_library(rollnet_test_support STATIC ${rollnet_support_sources})
target_link_libraries(rollnet_test_support PUBLIC vexa_rollnet ws2_32)
