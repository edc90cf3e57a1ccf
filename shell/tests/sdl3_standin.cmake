# The test-only SDL3.dll stand-in, made beside the shell tests in a folder of its own (so no
# test finds it by the search path); the tests copy it into a temporary data\ASSETS folder
# beside a copy of the test program.
add_library(vexa_sdl3_standin SHARED "${CMAKE_CURRENT_SOURCE_DIR}/sdl3_standin/sdl3_standin.cpp")
set_target_properties(vexa_sdl3_standin PROPERTIES
    PREFIX ""
    OUTPUT_NAME "SDL3"
    RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/sdl3_standin")
if(TARGET shell_tests)
    add_dependencies(shell_tests vexa_sdl3_standin)
endif()
