# The program's data packs, made at build time into data/ASSETS beside the program by
# tools/make_packs.cpp, which is compiled for the build machine with its own g++ (the build
# itself cross-compiles) and never linked into the program.
#
# fonts.pak: the menus' faces from Debian's fonts (fonts-dejavu-extra, fonts-ipafont-gothic):
# DejaVu Sans Condensed in four styles (the menu face), DejaVu Sans ExtraLight (the second
# face) and IPAGothic (the Japanese face).
find_program(VEXA_HOST_CXX NAMES g++ REQUIRED)
set(vexa_make_packs "${CMAKE_BINARY_DIR}/tools/make_packs")
add_custom_command(
    OUTPUT "${vexa_make_packs}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/tools"
    COMMAND "${VEXA_HOST_CXX}" -std=c++17 -O2 -Wall -Wextra -Werror -I "${CMAKE_SOURCE_DIR}"
            "${CMAKE_SOURCE_DIR}/tools/make_packs.cpp" -o "${vexa_make_packs}"
    DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_packs.cpp" "${CMAKE_SOURCE_DIR}/tools/pak_writer.h"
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
add_custom_target(vexa_packs ALL DEPENDS "${VEXA_FONTS_PAK}")
