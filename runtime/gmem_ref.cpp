// Interim: replaced by the full references and load spots.
#include "runtime/gmem_ref.h"
#include "runtime/gmem.h"

static uint8_t g_image[GREF_CONST_IMAGE_SIZE];
const LoadSpot gmem_load_spots[GREF_SPOTS] = {};

const uint8_t* gmem_const_image(void) { return g_image; }
uint8_t* deref(GameRef ref) {
    if (!ref) return nullptr;
    if ((ref & 0xFE000000u) == GREF_BLOCK) return gmem_base() + (ref & 0x1FFFFFFu);
    if ((ref & 0xFF000000u) == GREF_CONST) return g_image + (ref & 0xFFFFFFu);
    return nullptr;
}
GameRef gmem_ref_of_plain(const void* address) {
    const uint8_t* a = static_cast<const uint8_t*>(address);
    if (!a) return 0;
    if (a >= gmem_base() && a < gmem_base() + GMEM_RESERVED) return GREF_BLOCK | uint32_t(a - gmem_base());
    if (a >= g_image && a < g_image + sizeof g_image) return GREF_CONST | uint32_t(a - g_image);
    return 0;
}
GameRef ref_of(const void* address) { return gmem_ref_of_plain(address); }
uint8_t* load_spot(int32_t) { return nullptr; }
int32_t load_distance(const void*) { return 0; }
int gmem_spot_by_distance(int32_t) { return -1; }
int gmem_spot_of(const void*) { return -1; }
void gmem_copy_spot_data(int32_t, int32_t) {}
void gmem_move_spot_data(int32_t, int32_t, uint32_t) {}
uint8_t* gmem_unpack_scratch(void) { return gmem_base() + 0x16B6008; }
