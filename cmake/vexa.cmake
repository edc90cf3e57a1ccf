# Helpers shared by the subsystems' CMakeLists.

# vexa_library(<name> <sources...>): the static library of one subsystem, named vexa_<name>.
function(vexa_library name)
    add_library(vexa_${name} STATIC ${ARGN})
endfunction()

# vexa_test(<name> SOURCES <files...> LIBS <libs...>): a GoogleTest program of one subsystem,
# run under Wine by CTest; each test case becomes a CTest test.
function(vexa_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 120
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
        PROPERTIES TIMEOUT 300 ${T_PROPERTIES})
endfunction()

# vexa_bench(<name> <sources...> LIBS <libs...>): a benchmark program; it prints its figures
# and is run by scripts/bench.sh, never by the tests.
function(vexa_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()
