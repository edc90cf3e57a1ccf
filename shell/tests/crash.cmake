# The crash tests' child program, beside shell_tests.exe; the start-up test runs VEXA+.exe from
# the program folder (copied into a temporary folder first).
add_executable(crash_child crash_programs/crash_child.cpp)
target_link_libraries(crash_child PRIVATE vexa_shell test_files)
set_target_properties(crash_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(shell_tests crash_child VEXA+)
file(RELATIVE_PATH vexa_bin_from_tests "${CMAKE_CURRENT_BINARY_DIR}" "${VEXA_BIN_DIR}")
target_compile_definitions(shell_tests PRIVATE VEXA_BIN_FROM_TESTS="${vexa_bin_from_tests}")
