# The program's data packs, made at build time into data/ASSETS beside the program by
# tools/make_packs.cpp, which is compiled for the build machine with its own g++ (the build
# itself cross-compiles) and never linked into the program. The maker takes the controls'
# key-name table (shell/input_names.cpp, built with the build machine's names of the
# case-blind compares) for the keys' caps of icons.pak.
#
# fonts.pak: the menus' faces from Debian's fonts (fonts-dejavu-extra, fonts-ipafont-gothic):
# DejaVu Sans Condensed in four styles (the menu face), DejaVu Sans ExtraLight (the second
# face) and IPAGothic (the Japanese face).
find_program(VEXA_HOST_CXX NAMES g++ REQUIRED)
set(vexa_make_packs "${CMAKE_BINARY_DIR}/tools/make_packs")
add_custom_command(
    OUTPUT "${vexa_make_packs}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/tools"
    COMMAND "${VEXA_HOST_CXX}" -std=c++17 -O2 -Wall -Wextra -Werror -I "${CMAKE_SOURCE_DIR}" -isystem /usr/include/stb
            -include strings.h -D_stricmp=strcasecmp -D_strnicmp=strncasecmp
            "${CMAKE_SOURCE_DIR}/tools/make_packs.cpp" "${CMAKE_SOURCE_DIR}/shell/input_names.cpp" -o "${vexa_make_packs}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_packs.cpp" "${CMAKE_SOURCE_DIR}/tools/pak_writer.h"
            "${CMAKE_SOURCE_DIR}/tools/make_icons.h" "${CMAKE_SOURCE_DIR}/ui/ui_icon_names.h"
            "${CMAKE_SOURCE_DIR}/shell/input_names.cpp" "${CMAKE_SOURCE_DIR}/shell/cfg.h"
    COMMENT "Building the pack maker for the build machine"
    VERBATIM)

set(vexa_fonts_dir /usr/share/fonts)
set(VEXA_FONT_FILES
    "${vexa_fonts_dir}/truetype/dejavu/DejaVuSansCondensed.ttf"
    "${vexa_fonts_dir}/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
    "${vexa_fonts_dir}/truetype/dejavu/DejaVuSansCondensed-Oblique.ttf"
    "${vexa_fonts_dir}/truetype/dejavu/DejaVuSansCondensed-BoldOblique.ttf"
    "${vexa_fonts_dir}/truetype/dejavu/DejaVuSans-ExtraLight.ttf"
    "${vexa_fonts_dir}/opentype/ipafont-gothic/ipag.ttf")
set(VEXA_FONTS_PAK "${VEXA_BIN_DIR}/data/ASSETS/fonts.pak")
add_custom_command(
    OUTPUT "${VEXA_FONTS_PAK}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${VEXA_BIN_DIR}/data/ASSETS"
    COMMAND "${vexa_make_packs}" "${VEXA_FONTS_PAK}" ${VEXA_FONT_FILES}
    DEPENDS "${vexa_make_packs}" ${VEXA_FONT_FILES}
    COMMENT "Making data/ASSETS/fonts.pak"
    VERBATIM)

# sounds.pak: the online pages' notification sounds, tones of ffmpeg's sine source (name,
# frequency in Hz, length in s), faded in and out.
find_program(VEXA_FFMPEG ffmpeg REQUIRED)
set(vexa_sounds_dir "${CMAKE_BINARY_DIR}/tools/sounds")
set(vexa_sound_tones "MatchFound 880 0.35" "FriendRequest 660 0.30" "BothReady 1320 0.22")
set(vexa_sound_files "")
set(vexa_sound_commands "")
foreach(tone ${vexa_sound_tones})
    separate_arguments(parts UNIX_COMMAND "${tone}")
    list(GET parts 0 name)
    list(GET parts 1 frequency)
    list(GET parts 2 seconds)
    list(APPEND vexa_sound_files "${vexa_sounds_dir}/${name}.wav")
    list(APPEND vexa_sound_commands
         COMMAND "${VEXA_FFMPEG}" -nostdin -v error -y -fflags +bitexact -f lavfi
                 -i "sine=frequency=${frequency}:duration=${seconds}:sample_rate=44100"
                 -af "afade=t=in:d=0.01,areverse,afade=t=in:d=0.08,areverse" -ac 1 -c:a pcm_s16le
                 -flags:a +bitexact -map_metadata -1 "${vexa_sounds_dir}/${name}.wav")
endforeach()
set(VEXA_SOUNDS_PAK "${VEXA_BIN_DIR}/data/ASSETS/sounds.pak")
add_custom_command(
    OUTPUT "${VEXA_SOUNDS_PAK}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${vexa_sounds_dir}" "${VEXA_BIN_DIR}/data/ASSETS"
    ${vexa_sound_commands}
    COMMAND "${vexa_make_packs}" "${VEXA_SOUNDS_PAK}" ${vexa_sound_files}
    DEPENDS "${vexa_make_packs}" "${CMAKE_SOURCE_DIR}/tools/packs.cmake"
    COMMENT "Making data/ASSETS/sounds.pak"
    VERBATIM)
# icons.pak: the button prompts', the input display's and the online status lines' pictures,
# drawn by the maker with the letters of the menu face's bold style (DejaVu Sans Condensed
# Bold), and the language question's two flags.
set(VEXA_ICONS_PAK "${VEXA_BIN_DIR}/data/ASSETS/icons.pak")
set(vexa_icons_font "${vexa_fonts_dir}/truetype/dejavu/DejaVuSansCondensed-Bold.ttf")
add_custom_command(
    OUTPUT "${VEXA_ICONS_PAK}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${VEXA_BIN_DIR}/data/ASSETS"
    COMMAND "${vexa_make_packs}" --icons "${VEXA_ICONS_PAK}" "${vexa_icons_font}"
    DEPENDS "${vexa_make_packs}" "${vexa_icons_font}"
    COMMENT "Making data/ASSETS/icons.pak"
    VERBATIM)
# The patch notes of this version, in English and Japanese, kept in the repository and copied
# beside the program as they stand.
set(vexa_notes_files "")
foreach(notes patch_notes.txt patch_notes_ja.txt)
    set(notes_out "${VEXA_BIN_DIR}/data/ASSETS/${notes}")
    add_custom_command(
        OUTPUT "${notes_out}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${VEXA_BIN_DIR}/data/ASSETS"
        COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/data/ASSETS/${notes}" "${notes_out}"
        DEPENDS "${CMAKE_SOURCE_DIR}/data/ASSETS/${notes}"
        COMMENT "Copying data/ASSETS/${notes}"
        VERBATIM)
    list(APPEND vexa_notes_files "${notes_out}")
endforeach()
add_custom_target(vexa_packs ALL DEPENDS "${VEXA_FONTS_PAK}" "${VEXA_SOUNDS_PAK}" "${VEXA_ICONS_PAK}"
                                         ${vexa_notes_files})
