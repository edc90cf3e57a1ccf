/*
 * Answers both the version and build questions with VEXA_VERSION_TEXT.
 */
#include "online/lobby.h"
#include "version.h"
const char* lobby_version_text(void) {
    return VEXA_VERSION_TEXT;
}
const char* lobby_build_text(void) {
    return VEXA_VERSION_TEXT;
}
