# The crash tests' child program, beside base_tests.exe: the start-up's connection of the crash
# reports' parts (the version text, the game memory's place), then the report the test asks for.
add_executable(crash_child crash_programs/crash_child.cpp)
target_link_libraries(crash_child PRIVATE vexa_shell test_files)
set_target_properties(crash_child PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(base_tests crash_child)
