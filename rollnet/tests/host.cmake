# The host program of the two-process runs: a Winsock UDP socket on 127.0.0.1 behind the
# transport hooks. The tests start it from their own folder.
add_executable(rollnet_host "${CMAKE_CURRENT_SOURCE_DIR}/host/rollnet_host.cpp")
target_link_libraries(rollnet_host PRIVATE rollnet_test_support ws2_32 winmm)
add_dependencies(rollnet_tests rollnet_host)
