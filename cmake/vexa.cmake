# Helpers shared by the subsystems' CMakeLists.
#
# The libraries are layers, read bottom to top, each in its own folder; each links and includes
# only libraries below it (the table: cmake/layers.cmake):
#   base         vexa_base (base/): the log, the settings, the crash and freeze reports, the
#                file helpers, the pack directory, the run-wide words (base/run_words.h). It
#                links no other library: the few parts of upper layers it uses (the log's
#                address masking, the training's parts of the settings file, the monitor list,
#                the crash header's version text, the game memory's base) are pointers the
#                start-up sets (app_connect_base, shell/app_connect.h).
#   rollnet      vexa_rollnet (rollnet/): the rollback session; links nothing of the program.
#   runtime      vexa_runtime (runtime/): game memory, references, objects, files, states.
#   toolkit      vexa_ui (ui/): lists, shapes, canvas, fonts, letters, pictures, fields, sheets,
#                packs, prompts; base alone.
#   drawing      vexa_draw (draw/), vexa_textures (textures/), on the toolkit; vexa_sound
#                (sound/) beside them, on the runtime.
#   game code    vexa_effects (game/effects/), vexa_fighters (game/fighters/), vexa_training
#                (game/training/).
#   network      vexa_online (online/): the lobby connection, NAT, the set, the rollback glue
#                and their test line (the environment's test settings, the inputs trace).
#   pages        vexa_replays (replays/), vexa_menus (menus/).
#   game flow    vexa_flow (game/flow/): the game's screens and flow, over the game code and the
#                parts of the network, the replays and the menus that the game's own code calls
#                (the online set's words, the REPLAYS page's request, the menus' game options).
#   more pages   vexa_lobby_pages (lobby_pages/: the lobby's pages and their controller),
#                vexa_hud (hud/: the in-match HUD), vexa_setup (setup/: installation, import,
#                the start check; above the menus and the lobby pages, whose tables its
#                setup_connect fills); beside the game flow, which none of them links.
#   test mode    vexa_test_mode (online/test_mode/: the shipped online test mode, over the
#                lobby pages it fills and drives).
#   top          vexa_shell (shell/): the host services, controls, clock, pacing, window, the
#                frame loop and the start-up; it links every library. The program (program/)
#                and the updater (updater/) are programs of their own.
# Each library links the libraries it calls, all below it, so that the linker finds every call
# in one pass; no include of the program's code goes up (cmake/upward_includes.txt, the list of
# those let through, is empty).
# Calls upward: a lower library calls a routine of a layer above it only through its hooks
# table, one header of its own folder holding a struct of function pointers (and pointers to
# the few words it reads), each field named as the routine it stands for:
#   runtime/runtime_hooks.h   runtime_hooks   the game's tasks, drawing passes, sound, host services
#   draw/draw_hooks.h         draw_hooks      the game code's cameras, sprites, screens; the host;
#                                             the textures beside it; the HUD's frame rate
#   sound/sound_hooks.h       sound_hooks     the match objects' random numbers, the rollback
#   textures/tex_hooks.h      tex_hooks       the disc service
#   game/effects/effects_hooks.h effects_hooks the host's pads, the training's pad step, the
#                                             flow's title splash, rankings, text references,
#                                             pictures and shake camera switch; the fighters'
#                                             palettes
#   game/fighters/fighters_hooks.h fighters_hooks the flow's palette queue and background
#                                             colour; the training's steps for a fighter
#   game/flow/flow_hooks.h    flow_hooks      the disc service, the save calls
#   online/netset_hooks.h     netset_hooks    the shell's pad words, the flow's selection and fade
#   online/roll.h             roll_hooks      the training's fight and the fighters' throw holds
#   replays/replays_hooks.h   replays_hooks   the loop's clock and language, the flow's
#                                             transitions, the drawing's overlay layers
#   ui/ui_hooks.h             ui_hooks        the menus' texts, key caps and draw list for the
#                                             button prompts
#   menus/menus_hooks.h       menus_hooks     the lobby pages the menu drives, the set-up's
#                                             updater, the HUD's frame cells for the HELP page
#   lobby_pages/lobby_pages_hooks.h lobby_pages_hooks the set-up's updater and file reading
#   lobby_pages/lobby_testmode_hooks.h lobby_testmode_hooks the online test mode's automatic
#                                             player, command file, form word, player name
#                                             and test log switch
# and the records of parts that the start-up fills for the pages: cfg_hooks (base/cfg.h),
# training_game_hooks (game/training/training_game.h), hud_game_hooks (hud/hud_game.h), lobby_faces_hooks
# (lobby_pages/lobby_faces.h), menu_game_hooks, menu_lobby_hooks, menu_replays_hooks, menu_shell_hooks (menus/menu_*.h),
# ui_prompt_hooks (ui/ui_prompts.h), app_online_glue (shell/online_glue.h); the test-only
# tables lobby_test_hooks, netset_test_hooks and import_test_hooks.
# app_connect_layers (shell/app_connect.cpp, called by app_connect_base at start-up) sets every
# field: each upper library sets the fields that stand for its own routines in its
# <library>_connect() (draw/draw_connect.cpp, sound/sound_connect.cpp,
# textures/textures_connect.cpp, game/effects/effects_connect.cpp,
# game/fighters/fighters_connect.cpp, game/training/training_connect.cpp,
# game/flow/flow_connect.cpp, online/online_connect.cpp, replays/replays_connect.cpp,
# menus/menus_connect.cpp, lobby_pages/lobby_pages_connect.cpp, setup/setup_connect.cpp,
# hud/hud_connect.cpp, online/test_mode/testmode_connect.cpp), which app_connect_layers calls;
# the start-up sets the host's, the rollback's (roll_hooks) and the fields that hold routines
# of lower libraries itself. It calls app_connect_game_layers (shell/app_connect_game.cpp) first,
# the connection of the game's layers alone (the runtime, the drawing, the sound, the textures,
# the game code and the online set's words they read), which a test program of the game's code
# uses in place of it so that it links none of the pages (vexa_game_testkit, game/testkit).
# So do the test kit's reset and the main of the CONNECTED test programs (vexa_test). A new
# upward call: a field in the lower library's table, the call made through it, and its line in
# the connect function of the library whose routine it stands for. vexa_check_layers (at the end of the top CMakeLists) refuses a
# library that links, or a file that includes, outside what is allowed here.

include("${CMAKE_CURRENT_LIST_DIR}/layers.cmake")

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

# vexa_test(<name> SOURCES <files...> LIBS <libs...> [CONNECTED] [PROPERTIES <ctest properties...>]
#           [LOCK_CASES <resource> <gtest filter>]):
# a GoogleTest program, run under Wine by CTest; each test case becomes a CTest test. Every one
# links the tests' file helpers (test_files, base/tests).
# CONNECTED: its tests run the game's code across the layers: it links the whole program
# (vexa_shell) and its main connects the lower libraries' calls upward before the first test
# (app_connect_layers, shell/tests/connected_main); a program without it links only LIBS.
# The cases the filter matches hold CTest's resource lock <resource>, so that no two of them
# run at once, and find its name in the environment variable VEXA_TEST_LOCKS (the other
# cases find "none" there). Cases of suites whose names end in "Child" run only inside a
# parent (a test that starts the program again for one of them, or a CTest command of their
# own) and are never discovered.
function(vexa_test name)
    cmake_parse_arguments(T "CONNECTED" "" "SOURCES;LIBS;PROPERTIES;LOCK_CASES" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    if(T_CONNECTED)
        target_link_libraries(${name} PRIVATE ${T_LIBS} vexa_shell vexa_connected_main)
    else()
        target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE test_files)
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

# vexa_subsystem_tests(<name> LIBS <libs...> [CONNECTED] [LOCK_CASES <resource> <gtest filter>]):
# the test program <name>_tests of a subsystem, made of every .cpp file of its tests folder
# (CONNECTED and LOCK_CASES as for vexa_test). Any tests/*.cmake file is included after it (for helper
# programs a test starts, fixtures and the like).
function(vexa_subsystem_tests name)
    cmake_parse_arguments(T "CONNECTED" "" "LIBS;LOCK_CASES" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    set(connected "")
    if(T_CONNECTED)
        set(connected CONNECTED)
    endif()
    if(sources)
        vexa_test(${name}_tests SOURCES ${sources} LIBS ${T_LIBS} ${connected} LOCK_CASES ${T_LOCK_CASES})
    endif()
    file(GLOB extras CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cmake")
    foreach(extra ${extras})
        include(${extra})
    endforeach()
endfunction()

# vexa_split_tests(<name> <connected name> CONNECTED_FILES <files...> LIBS <libs...>): two test
# programs of a subsystem's tests folder: <name>_tests of its .cpp files but CONNECTED_FILES,
# linking LIBS alone (what the subsystem's own layer and those below it give), and
# <connected name> of CONNECTED_FILES, CONNECTED (their tests run the code of upper layers).
# Any tests/*.cmake file is included after them.
function(vexa_split_tests name connected_name)
    cmake_parse_arguments(T "" "" "CONNECTED_FILES;LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    set(connected_sources "")
    foreach(file ${T_CONNECTED_FILES})
        list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
        list(APPEND connected_sources "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    endforeach()
    vexa_test(${name}_tests SOURCES ${sources} LIBS ${T_LIBS})
    vexa_test(${connected_name} SOURCES ${connected_sources} LIBS ${T_LIBS} CONNECTED)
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
# figures and is run by scripts/bench.sh. The tests run it only in its smoke mode (a few frames
# or rounds of each measure, bench_smoke() of runtime/bench/bench_smoke.h, which every
# benchmark reads), to see it start, run and end with 0; they never judge its figures.
function(vexa_bench name)
    cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${B_SOURCES})
    target_link_libraries(${name} PRIVATE ${B_LIBS} test_files)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
endfunction()

# vexa_bench_smoke_test(): the test that runs every benchmark program in its smoke mode (a few
# frames or rounds each, scripts/bench.sh --smoke) in the test run's session, and fails when any
# of them crashed or ended with another exit code than 0. It runs alone: the benchmarks open a
# window, start set hosts and a lobby, and load every processor (threads, the software device),
# which would take the turns that the suite's timed cases count on.
function(vexa_bench_smoke_test)
    add_test(NAME Benchmarks.EveryOneRunsInItsSmokeMode COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/bench.sh --smoke)
    set_tests_properties(Benchmarks.EveryOneRunsInItsSmokeMode PROPERTIES TIMEOUT 240 RUN_SERIAL TRUE
        ENVIRONMENT "VEXA_BUILD=${CMAKE_BINARY_DIR};VEXA_BENCH_IN_SESSION=1")
endfunction()

# vexa_check_layers(): every library links only what the layers' table allows it (its direct
# libraries, vexa_* ones only; cmake/layers.cmake), and every #include line of the program's
# code names a header of its own layer, of one below it or of a hooks table
# (vexa_check_includes, which lets through only the lines of cmake/upward_includes.txt):
# configuring stops with the offending library, or the file, its include and the two layers,
# named. vexa_shell (the top), the program, the updater and the test kit may use any library.
function(vexa_check_layers)
    foreach(entry ${VEXA_LAYER_FOLDERS})
        string(REPLACE "=" ";" pair "${entry}")
        list(GET pair 0 lib)
        if(NOT TARGET vexa_${lib})
            continue()
        endif()
        vexa_layer_allowed(${lib} allowed)
        if(allowed STREQUAL "*")
            continue()
        endif()
        list(TRANSFORM allowed PREPEND vexa_)
        get_target_property(links vexa_${lib} LINK_LIBRARIES)
        foreach(link ${links})
            if(link MATCHES "^vexa_" AND NOT link IN_LIST allowed)
                message(FATAL_ERROR "vexa_${lib} links ${link}, a library of a layer above it (cmake/vexa.cmake)")
            endif()
        endforeach()
    endforeach()
    vexa_check_includes("${CMAKE_SOURCE_DIR}" "${CMAKE_SOURCE_DIR}/cmake/upward_includes.txt")
endfunction()

# vexa_program_resources(<target> <description>): the program's icon 1 (tools/make_program_icon.cpp,
# compiled for the build machine and run at build time) and its version resource, whose
# "040904b0" block gives ProductVersion as VEXA_VERSION and FileVersion as its four numbers.
function(vexa_program_resources target description)
    set(icon_maker "${CMAKE_BINARY_DIR}/tools/make_program_icon")
    set(VEXA_ICON_FILE "${CMAKE_BINARY_DIR}/generated/program.ico")
    if(NOT TARGET vexa_program_icon)
        find_program(VEXA_HOST_CXX NAMES g++ REQUIRED)
        add_custom_command(
            OUTPUT "${VEXA_ICON_FILE}"
            COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/tools"
            COMMAND "${VEXA_HOST_CXX}" -std=c++17 -O2 -Wall -Wextra -Werror
                    "${CMAKE_SOURCE_DIR}/tools/make_program_icon.cpp" -o "${icon_maker}"
            COMMAND "${icon_maker}" "${VEXA_ICON_FILE}"
            DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_program_icon.cpp"
            COMMENT "Drawing the programs' icon"
            VERBATIM)
        add_custom_target(vexa_program_icon DEPENDS "${VEXA_ICON_FILE}")
    endif()
    # Resource numbers are read as C numbers: no leading zeros (07 would be octal).
    string(REPLACE "." ";" parts "${VEXA_VERSION}")
    set(numbers "")
    foreach(part ${parts})
        math(EXPR number "${part}")
        list(APPEND numbers ${number})
    endforeach()
    list(JOIN numbers "," VEXA_VERSION_COMMAS)
    list(JOIN numbers "." VEXA_VERSION_DOTS)
    get_target_property(VEXA_RC_NAME ${target} OUTPUT_NAME)
    if(NOT VEXA_RC_NAME)
        set(VEXA_RC_NAME "${target}")
    endif()
    set(VEXA_RC_DESCRIPTION "${description}")
    string(MAKE_C_IDENTIFIER "${target}" file_name)
    set(rc "${CMAKE_BINARY_DIR}/generated/${file_name}.rc")
    configure_file("${CMAKE_SOURCE_DIR}/cmake/program.rc.in" "${rc}" @ONLY)
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${VEXA_ICON_FILE}")
    target_sources(${target} PRIVATE "${rc}")
    add_dependencies(${target} vexa_program_icon)
endfunction()
