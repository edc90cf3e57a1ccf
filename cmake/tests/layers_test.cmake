# The layers' include check (cmake/layers.cmake) on small trees of its own, run by CTest in
# script mode: cmake -DVEXA_SOURCE=<source root> -DWORK=<scratch folder> -P layers_test.cmake.
# Each case writes a tree, runs the check on it as a configure would (a cmake process of its
# own) and compares the outcome and the message.
cmake_minimum_required(VERSION 3.25)

set(failures 0)

# check_tree(<case> <expected result: pass|stop> <expected message part or ""> <accepted lines>
#            <file>=<include> ...): a tree of those files, each with its one include line.
function(check_tree name expected message accepted)
    set(tree "${WORK}/${name}")
    file(REMOVE_RECURSE "${tree}")
    foreach(pair ${ARGN})
        string(REPLACE "=" ";" parts "${pair}")
        list(GET parts 0 file)
        list(GET parts 1 included)
        file(WRITE "${tree}/${file}" "// a fixture\n#include \"${included}\"\nint unused;\n")
    endforeach()
    file(WRITE "${tree}/accepted.txt" "# accepted\n${accepted}\n")
    file(WRITE "${tree}/run.cmake"
         "cmake_minimum_required(VERSION 3.25)\n"
         "include(\"${VEXA_SOURCE}/cmake/layers.cmake\")\n"
         "vexa_check_includes(\"${tree}\" \"${tree}/accepted.txt\")\n")
    execute_process(COMMAND "${CMAKE_COMMAND}" -P "${tree}/run.cmake" RESULT_VARIABLE result
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(outcome pass)
    if(NOT result EQUAL 0)
        set(outcome stop)
    endif()
    if(NOT outcome STREQUAL expected)
        message(SEND_ERROR "${name}: the check gave ${outcome}, not ${expected}:\n${out}${err}")
        math(EXPR failures "${failures} + 1")
    elseif(message AND NOT err MATCHES "${message}")
        message(SEND_ERROR "${name}: the message does not name \"${message}\":\n${err}")
        math(EXPR failures "${failures} + 1")
    endif()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

# An include up a layer stops it, naming the file, the include and both layers.
check_tree(base_up stop
           "base/log\\.cpp includes \"menus/menu\\.h\": the base layer may not use the menus layer" ""
           base/log.cpp=menus/menu.h menus/menu.h=base/log.h)
check_tree(effects_up stop
           "game/effects/spark\\.cpp includes \"game/flow/flow\\.h\": the effects layer may not use the flow layer"
           "" game/effects/spark.cpp=game/flow/flow.h game/flow/flow.h=base/log.h)
# A page including a sibling page above it: stopped too.
check_tree(menus_up stop "the menus layer may not use the lobby_pages layer" ""
           menus/menu.cpp=lobby_pages/lobby_ui.h)
# Down, within a layer, a hooks table's header, a header of no layer, the top and the tests: let through.
check_tree(down pass "" ""
           menus/menu.cpp=base/log.h draw/draw.cpp=ui/ui_list.h game/flow/flow.cpp=game/effects/effects.h
           draw/paint.cpp=draw/draw.h base/log.cpp=runtime/runtime_hooks.h base/cfg.cpp=version.h
           shell/app.cpp=lobby_pages/lobby_ui.h base/tests/log_tests.cpp=shell/app.h
           draw/bench/bench.cpp=hud/hud.h)
# The accepted file's lines go through; one not listed still stops it.
check_tree(accepted pass "" "draw/renderer.cpp hud/hud.h" draw/renderer.cpp=hud/hud.h)
check_tree(accepted_other stop "draw/paint\\.cpp includes \"hud/hud\\.h\"" "draw/renderer.cpp hud/hud.h"
           draw/renderer.cpp=hud/hud.h draw/paint.cpp=hud/hud.h)

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of the layers check's cases failed")
endif()
message(STATUS "the layers check's cases passed")
