# Helpers shared by the subsystems' CMakeLists.
#
# The libraries are layers, read bottom to top:
#   base         vexa_base (shell/): the log, the settings, the crash and freeze reports, the
#                file helpers, the run-wide words (shell/run_words.h). It links no other
#                library: the few parts of upper layers it uses (the log's address masking, the
#                training's parts of the settings file, the monitor list, the crash header's
#                version text, the game memory's base) are pointers the start-up sets
#                (app_connect_base, shell/app_connect.h).
#   rollnet      vexa_rollnet: links nothing of the program.
#   runtime      vexa_runtime.
#   drawing, sound, textures: vexa_draw, vexa_sound, vexa_textures.
#   game code    vexa_flow, vexa_effects, vexa_fighters.
#   pages        vexa_ui, vexa_menus, vexa_replays, vexa_online, vexa_lobby_pages, vexa_setup:
#                each links base alone (vexa_setup also vexa_online, for the one reading of
#                the lobby address it hands to the updater; the game's file table comes to it
#                from the start-up, app_connect_base).
#   top          vexa_shell (shell/): the host services, controls, clock, pacing, window, the
#                frame loop and the start-up.
# Calls upward that make no cycle: the drawing and the textures use the UI toolkit's lists,
# fonts and texture hooks, the drawing the replays' interim layers, and the game core the
# online set's interims (that library links base alone).
# One cycle remains, the game core: the runtime runs the game's frame, so it calls the game
# code's routines and their interim stand-ins, the drawing's frame passes, the sound's game
# interface, the state sections of drawing and sound and the host services (disc files, pads,
# console clock), which start and run the runtime in turn; the drawing calls the game code's
# camera and sprite routines and the pacing's monitor rate, the textures the disc service, the
# sound the game code's interims. vexa_runtime, vexa_shell, vexa_draw, vexa_textures,
# vexa_sound, vexa_flow, vexa_effects and vexa_fighters link one another, and the linker goes round that cycle
# (LINK_INTERFACE_MULTIPLICITY of vexa_runtime); nothing else needs it. vexa_check_layers (at
# the end of the top CMakeLists) refuses a library that links outside what is allowed here.

# vexa_library(<name> [FILES <files...> | EXCLUDE <files...>] [LIBS <libs...>] [NO_SUBDIRS]): the
# static library vexa_<name>, made of every .cpp file of the calling folder, or of FILES only,
# or of all but EXCLUDE. LIBS are the libraries it calls. The folder's tests/ and bench/ are
# added unless NO_SUBDIRS (for the first of two libraries of one folder).
function(vexa_library name)
    cmake_parse_arguments(L "NO_SUBDIRS" "" "FILES;EXCLUDE;LIBS" ${ARGN})
    if(L_FILES)
        list(TRANSFORM L_FILES PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/" OUTPUT_VARIABLE sources)
    else()
        file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
        foreach(excluded ${L_EXCLUDE})
            list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
        endforeach()
    endif()
    add_library(vexa_${name} STATIC ${sources})
    if(L_LIBS)
        target_link_libraries(vexa_${name} PUBLIC ${L_LIBS})
    endif()
    if(L_NO_SUBDIRS)
        return()
    endif()
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt")
        add_subdirectory(tests)
    endif()
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/bench/CMakeLists.txt")
        add_subdirectory(bench)
    endif()
endfunction()

# vexa_test(<name> SOURCES <files...> LIBS <libs...> [PROPERTIES <ctest properties...>]):
# a GoogleTest program, run under Wine by CTest; each test case becomes a CTest test.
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

# vexa_subsystem_tests(<name> LIBS <libs...>): the test program <name>_tests of a subsystem,
# made of every .cpp file of its tests folder. Any tests/*.cmake file is included after it
# (for helper programs a test starts, fixtures and the like).
function(vexa_subsystem_tests name)
    cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(sources)
        vexa_test(${name}_tests SOURCES ${sources} LIBS ${T_LIBS})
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

# vexa_check_layers(): every library links only what the layers above allow it (its direct
# libraries, vexa_* ones only); configuring stops with the offending library named.
function(vexa_check_layers)
    set(core vexa_base vexa_runtime vexa_shell vexa_draw vexa_textures vexa_sound vexa_flow vexa_effects
             vexa_fighters vexa_ui vexa_replays vexa_online)
    set(allowed_base "")
    set(allowed_rollnet "")
    foreach(lib ui menus replays online lobby_pages setup)
        set(allowed_${lib} vexa_base)
    endforeach()
    set(allowed_setup vexa_base vexa_online)
    foreach(lib runtime draw textures sound flow effects fighters)
        set(allowed_${lib} ${core})
    endforeach()
    foreach(lib base rollnet fighters ui menus replays online lobby_pages setup runtime draw textures sound
                flow effects)
        if(NOT TARGET vexa_${lib})
            continue()
        endif()
        get_target_property(links vexa_${lib} LINK_LIBRARIES)
        foreach(link ${links})
            if(link MATCHES "^vexa_" AND NOT link IN_LIST allowed_${lib})
                message(FATAL_ERROR "vexa_${lib} links ${link}, a library of a layer above it (cmake/vexa.cmake)")
            endif()
        endforeach()
    endforeach()
endfunction()
