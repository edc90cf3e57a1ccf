# The start-up test runs VEXA+.exe from the program folder (copied into a temporary folder first).
add_dependencies(shell_tests VEXA+)
file(RELATIVE_PATH vexa_bin_from_tests "${CMAKE_CURRENT_BINARY_DIR}" "${VEXA_BIN_DIR}")
target_compile_definitions(shell_tests PRIVATE VEXA_BIN_FROM_TESTS="${vexa_bin_from_tests}")
