# The updater's stand-in for the start check's tests (copied as "VEXA+ Updater.exe" beside a
# copy of the program), and the built program they start.
add_executable(updater_standin WIN32 "${CMAKE_CURRENT_SOURCE_DIR}/updater_standin/updater_standin.cpp")
set_target_properties(updater_standin PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/updater_standin")
add_dependencies(setup_tests updater_standin VEXA+)
file(RELATIVE_PATH setup_bin_from_tests "${CMAKE_CURRENT_BINARY_DIR}" "${VEXA_BIN_DIR}")
target_compile_definitions(setup_tests PRIVATE VEXA_BIN_FROM_TESTS="${setup_bin_from_tests}"
                                               UPDATER_STANDIN_FROM_TESTS="updater_standin")
add_dependencies(setup_tests vexa_packs)
