# The desktop holder the test script starts ahead of CTest (scripts/session.sh,
# vexa_hold_desktop).
add_executable(desktop_holder desktop_holder/desktop_holder.cpp)
set_target_properties(desktop_holder PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
add_dependencies(shell_tests desktop_holder)
