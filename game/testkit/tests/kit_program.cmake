# The program's run on a kit-made folder: VEXA+.exe built first, found from the tests' folder.
add_dependencies(testkit_tests VEXA+)
file(RELATIVE_PATH vexa_bin_from_kit_tests "${CMAKE_CURRENT_BINARY_DIR}" "${VEXA_BIN_DIR}")
target_compile_definitions(testkit_tests PRIVATE VEXA_BIN_FROM_TESTS="${vexa_bin_from_kit_tests}")
