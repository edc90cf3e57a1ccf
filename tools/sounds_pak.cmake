# data\ASSETS\sounds.pak beside VEXA+.exe: the online pages' three notification sounds, tones of
# ffmpeg's sine source, packed by tools/make_sounds_pak.cpp (built for the build machine) with
# the one pack writer. Included by program/CMakeLists.txt.
find_program(VEXA_HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(VEXA_FFMPEG ffmpeg REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(sounds_work "${CMAKE_BINARY_DIR}/tools/sounds")
set(sounds_tool "${CMAKE_BINARY_DIR}/tools/make_sounds_pak")
set(sounds_pak "${VEXA_BIN_DIR}/data/ASSETS/sounds.pak")
add_custom_command(
    OUTPUT "${sounds_tool}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/tools"
    COMMAND "${VEXA_HOST_CXX}" -std=c++17 -O2 -Wall -Wextra -Werror -I "${CMAKE_SOURCE_DIR}"
            "${CMAKE_SOURCE_DIR}/tools/make_sounds_pak.cpp" -o "${sounds_tool}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_sounds_pak.cpp" "${CMAKE_SOURCE_DIR}/ui/tests/pak_writer.h"
    COMMENT "Building the sounds pack's writer for the build machine")
# name, frequency (Hz), length (s)
set(sounds_tones "MatchFound 880 0.35" "FriendRequest 660 0.30" "BothReady 1320 0.22")
set(sounds_files "")
set(sounds_commands "")
foreach(tone ${sounds_tones})
    separate_arguments(parts UNIX_COMMAND "${tone}")
    list(GET parts 0 name)
    list(GET parts 1 frequency)
    list(GET parts 2 seconds)
    list(APPEND sounds_files "${sounds_work}/${name}.wav")
    list(APPEND sounds_commands
         COMMAND "${VEXA_FFMPEG}" -nostdin -v error -y -fflags +bitexact -f lavfi
                 -i "sine=frequency=${frequency}:duration=${seconds}:sample_rate=44100"
                 -af "afade=t=in:d=0.01,areverse,afade=t=in:d=0.08,areverse" -ac 1 -c:a pcm_s16le
                 -flags:a +bitexact -map_metadata -1 "${sounds_work}/${name}.wav")
endforeach()
add_custom_command(
    OUTPUT "${sounds_pak}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${sounds_work}" "${VEXA_BIN_DIR}/data/ASSETS"
    ${sounds_commands}
    COMMAND "${sounds_tool}" "${sounds_pak}" ${sounds_files}
    DEPENDS "${sounds_tool}" "${CMAKE_SOURCE_DIR}/tools/sounds_pak.cmake"
    COMMENT "Making data/ASSETS/sounds.pak")
add_custom_target(vexa_sounds_pak ALL DEPENDS "${sounds_pak}")
