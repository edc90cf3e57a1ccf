# The start-up tests' host: the game program's start-up and loop with the stand-ins scripted
# from a file in its folder and their calls written beside it. The tests copy it into a fresh
# folder under the name the case needs.
add_executable(app_host WIN32 app_host/app_host.cpp)
target_link_libraries(app_host PRIVATE scripted_match vexa_shell vexa_testkit test_files z)
set_target_properties(app_host PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(shell_tests app_host)
# The start check's hand-off goes to the setup tests' updater stand-in.
add_dependencies(shell_tests updater_standin)
file(RELATIVE_PATH shell_standin_from_tests "${CMAKE_CURRENT_BINARY_DIR}"
     "${CMAKE_BINARY_DIR}/setup/tests/updater_standin")
target_compile_definitions(shell_tests PRIVATE UPDATER_STANDIN_FROM_TESTS="${shell_standin_from_tests}")
