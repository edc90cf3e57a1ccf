# Helpers shared by the subsystems' CMakeLists.

# vexa_library(<name> [LIBS <libs...>]): the static library of one subsystem, vexa_<name>,
# made of every .cpp file of the calling folder. LIBS are the libraries it calls.
function(vexa_library name)
    cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    add_library(vexa_${name} STATIC ${sources})
    # The subsystems call each other both ways (the shell runs the game, the game logs through
    # the shell): the linker goes round the cycle of libraries as often as it needs.
    set_property(TARGET vexa_${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 6)
    if(L_LIBS)
        target_link_libraries(vexa_${name} PUBLIC ${L_LIBS})
    endif()
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt")
        add_subdirectory(tests)
    endif()
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/bench/CMakeLists.txt")
        add_subdirectory(bench)
    endif()
endfunction()

# vexa_test(<name> SOURCES <files...> LIBS <libs...> [PROPERTIES <ctest properties...>]
#           [LOCK_CASES <resource> <gtest filter>]):
# a GoogleTest program, run under Wine by CTest; each test case becomes a CTest test.
# The cases the filter matches hold CTest's resource lock <resource>, so that no two of them
# run at once, and find its name in the environment variable VEXA_TEST_LOCKS (the other
# cases find "none" there). Cases of suites whose names end in "Child" run only inside a
# parent (a test that starts the program again for one of them, or a CTest command of their
# own) and are never discovered.
function(vexa_test name)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES;LOCK_CASES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
    set(discovery DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120 WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
    set(left_out "*Child.*")
    if(T_LOCK_CASES)
        list(GET T_LOCK_CASES 0 lock)
        list(GET T_LOCK_CASES 1 locked)
        gtest_discover_tests(${name} ${discovery} TEST_FILTER "${locked}-${left_out}"
            PROPERTIES TIMEOUT 300 ${T_PROPERTIES} RESOURCE_LOCK ${lock}
                       ENVIRONMENT_MODIFICATION "VEXA_TEST_LOCKS=set:${lock}")
        string(APPEND left_out ":${locked}")
    endif()
    gtest_discover_tests(${name} ${discovery} TEST_FILTER "*-${left_out}"
        PROPERTIES TIMEOUT 300 ${T_PROPERTIES} ENVIRONMENT_MODIFICATION "VEXA_TEST_LOCKS=set:none")
endfunction()

# vexa_subsystem_tests(<name> LIBS <libs...> [LOCK_CASES <resource> <gtest filter>]): the
# test program <name>_tests of a subsystem, made of every .cpp file of its tests folder
# (LOCK_CASES as for vexa_test). Any tests/*.cmake file is included after it (for helper
# programs a test starts, fixtures and the like).
function(vexa_subsystem_tests name)
    cmake_parse_arguments(T "" "" "LIBS;LOCK_CASES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(sources)
        vexa_test(${name}_tests SOURCES ${sources} LIBS ${T_LIBS} LOCK_CASES ${T_LOCK_CASES})
    endif()
    file(GLOB extras CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cmake")
    foreach(extra ${extras})
        include(${extra})
    endforeach()
endfunction()

# vexa_subsystem_benches(LIBS <libs...>): every .cpp file of a bench folder is a benchmark
# program bench_<file name>.
function(vexa_subsystem_benches)
    cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(source ${sources})
        get_filename_component(stem ${source} NAME_WE)
        vexa_bench(bench_${stem} SOURCES ${source} LIBS ${B_LIBS})
    endforeach()
endfunction()

# vexa_bench(<name> SOURCES <files...> LIBS <libs...>): a benchmark program; it prints its
# figures and is run by scripts/bench.sh, never by the tests.
function(vexa_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()
