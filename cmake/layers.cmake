# The layers' table and the include check, shared by vexa_check_layers (cmake/vexa.cmake) and
# its test (cmake/tests/layers_test.cmake), which runs it in script mode on a tree of its own.

# Each library's folder, bottom to top: "<library>=<folder>" (a folder inside another library's,
# such as online/test_mode inside online/, belongs to the longest folder that holds it). Each
# library stands above every library it may use (vexa_layer_allowed, in the same order); two that
# use neither of each other, such as the game flow and the lobby pages, could stand either way.
set(VEXA_LAYER_FOLDERS
    base=base rollnet=rollnet runtime=runtime ui=ui draw=draw textures=textures sound=sound
    effects=game/effects fighters=game/fighters training=game/training online=online replays=replays
    menus=menus flow=game/flow lobby_pages=lobby_pages hud=hud setup=setup test_mode=online/test_mode
    shell=shell testkit=game/testkit updater=updater program=program)

# vexa_layer_allowed(<library> <out>): the libraries <library> may link and include, by their
# short names. The top (shell, the program), the test kit and the updater (its own program,
# with the few pure readers it compiles in) may use any.
function(vexa_layer_allowed lib out)
    set(allowed_base "")
    set(allowed_rollnet base) # the byte helpers of base/bytes.h alone, inline
    set(allowed_runtime base)
    set(allowed_ui base)
    set(allowed_draw base runtime ui)
    set(allowed_textures ${allowed_draw} draw)
    set(allowed_sound base runtime)
    set(allowed_effects base runtime ui draw sound)
    set(allowed_fighters ${allowed_effects} effects)
    set(allowed_training ${allowed_fighters} fighters)
    set(allowed_online base runtime ui draw sound rollnet)
    set(allowed_replays ${allowed_online} online training textures)
    set(allowed_menus ${allowed_replays} replays)
    set(allowed_flow ${allowed_training} textures training online replays menus)
    set(allowed_lobby_pages ${allowed_menus} menus)
    set(allowed_hud ${allowed_lobby_pages} lobby_pages)
    set(allowed_setup ${allowed_lobby_pages} lobby_pages)
    set(allowed_test_mode ${allowed_lobby_pages} lobby_pages)
    if(lib MATCHES "^(shell|program|testkit|updater)$")
        set(${out} "*" PARENT_SCOPE)
    else()
        set(${out} "${allowed_${lib}}" PARENT_SCOPE)
    endif()
endfunction()

# vexa_layer_of(<path> <out>): the library of a path relative to the source root ("" when it
# lies in no library's folder: tools, generated headers).
function(vexa_layer_of path out)
    set(found "")
    set(found_length 0)
    foreach(entry ${VEXA_LAYER_FOLDERS})
        string(REPLACE "=" ";" pair "${entry}")
        list(GET pair 0 lib)
        list(GET pair 1 folder)
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${path}" 0 ${length} head)
        if(head STREQUAL "${folder}/" AND length GREATER found_length)
            set(found ${lib})
            set(found_length ${length})
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# vexa_check_includes(<root> <accepted file>): every #include "..." line of the program's code
# (each library's folder but its tests/ and bench/ folders) names a file of its own library or
# of one it may use. A hooks table's header (*_hooks.h) may be included from anywhere: it is
# how a lower library's calls go up. Lines the accepted file lists ("<file> <include>", one a
# line) are let through. Configuring stops on any other, naming each such file, its include
# and the two layers. With VEXA_LAYERS_WRITE set to a file name, every include that goes up is
# written there in the accepted file's form instead.
function(vexa_check_includes root accepted_file)
    set(accepted "")
    if(EXISTS "${accepted_file}")
        file(STRINGS "${accepted_file}" accepted REGEX "^[^#]")
    endif()
    set(folders "")
    foreach(entry ${VEXA_LAYER_FOLDERS})
        string(REPLACE "=" ";" pair "${entry}")
        list(GET pair 1 folder)
        list(APPEND folders "${root}/${folder}/*.cpp" "${root}/${folder}/*.h" "${root}/${folder}/*.inc")
    endforeach()
    file(GLOB_RECURSE sources RELATIVE "${root}" ${folders})
    list(SORT sources)
    set(upward "")
    set(refused "")
    foreach(source ${sources})
        if(source MATCHES "(^|/)(tests|bench)/")
            continue()
        endif()
        vexa_layer_of("${source}" lib)
        vexa_layer_allowed(${lib} allowed)
        if(allowed STREQUAL "*")
            continue()
        endif()
        file(STRINGS "${root}/${source}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line ${lines})
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
            if(included MATCHES "_hooks\\.h$")
                continue()
            endif()
            vexa_layer_of("${included}" other)
            if(other STREQUAL "" OR other STREQUAL lib OR other IN_LIST allowed)
                continue()
            endif()
            list(APPEND upward "${source} ${included}")
            if(NOT "${source} ${included}" IN_LIST accepted)
                string(APPEND refused "\n  ${source} includes \"${included}\": the ${lib} layer may not use the ${other} layer")
            endif()
        endforeach()
    endforeach()
    if(VEXA_LAYERS_WRITE)
        list(JOIN upward "\n" text)
        file(WRITE "${VEXA_LAYERS_WRITE}" "${text}\n")
        return()
    endif()
    if(refused)
        message(FATAL_ERROR "Includes that go up a layer:${refused}\n"
                            "(cmake/vexa.cmake names the layers; a call upward goes through a hooks table)")
    endif()
endfunction()
