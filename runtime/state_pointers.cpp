/*
 * Swaps the host pointers inside the game's memory block for tags that hold in another process,
 * and back again, in the live block or in a copy of it. walk_all holds the one list of pointer
 * words; counting, tagging and untagging are visitors handed to it, so a save and a load agree on
 * which words to change. Tagging rewrites the live block in place, so gmem_untag_pointers has to
 * follow before the game uses those pointers again. A load untags a copy, but the pointers it
 * makes lead into the live block, where the copy is then put.
 */
#include "runtime/state_pointers.h"
#include "runtime/gmem.h"
#include "runtime/gmem_ref.h"
#include "runtime/records.h"
#include "base/log.h"
#include <string.h>

// The words of the Fighter layout that hold pointers in its first 496 bytes, which shots share.
static const uint16_t FIGHTER_HEAD_WORDS[] = {0x08,  0x10,  0x20,  0x28,  0x40,  0xD8,  0xE0,
                                              0xE8,  0xF0,  0xF8,  0x100, 0x108, 0x1B0, 0x1B8,
                                              0x1C0, 0x1C8, 0x1D0, 0x1D8, 0x1E0};
// The Fighter's own words beyond those.
static const uint16_t FIGHTER_TAIL_WORDS[] = {0x3F0, 0x3F8, 0x400, 0x408, 0x410, 0x418, 0x420, 0x428, 0x430,
                                              0x438, 0x440, 0x448, 0x480, 0x488, 0x490, 0x498, 0x570, 0x578,
                                              0x580, 0x588, 0x590, 0x598, 0x5C0, 0x5C8, 0x628};
// An Object's words: the generic ones, then those of every kind but 4, or kind 4's own.
static const uint16_t OBJECT_WORDS[] = {0x08, 0x10, 0x20, 0x28, 0x40};
static const uint16_t OBJECT_KIND_WORDS[] = {0xD8, 0xE0, 0xE8, 0xF0, 0xF8, 0x100, 0x108};
static const uint16_t OBJECT_AWARDS_WORDS[] = {0x118, 0x120, 0x128};
// 0x20 is missing from the otherwise even steps of 8, so these words are listed instead of covered
// by one run.
static const uint16_t GRAPHICS_WORDS[] = {0x00, 0x08, 0x10, 0x18, 0x28, 0x30, 0x38, 0x40,
                                          0x48, 0x50, 0x58, 0x60, 0x68, 0x70, 0x78};
static const uint16_t MATRIX_STACK_WORDS[] = {0x08, 0x10, 0x20, 0x28, 0x38, 0x40, 0x50, 0x58};

enum : uint32_t {
    OBJECT_AWARDS_KIND = 4,
    DRAW_TABLE_ENTRIES = 8 * 128,
};

struct Walk {
    uint8_t* image;
    GmemPointerVisit visit;
    void* context;
};

// The block offset of a place an accessor names.
static uint32_t place(const uint8_t* address) {
    // The accessors give addresses in the live block; taking its base away leaves an offset that
    // fits a copy of the block just as well.
    return uint32_t(address - gmem_base());
}

static void word(const Walk& walk, uint32_t offset) {
    walk.visit(reinterpret_cast<uint64_t*>(walk.image + offset), walk.context);
}
static void words(const Walk& walk, uint32_t base, const uint16_t* offsets, size_t n) {
    for (size_t i = 0; i < n; ++i)
        word(walk, base + offsets[i]);
}
// count words from first, step bytes apart.
static void run(const Walk& walk, uint32_t first, uint32_t count, uint32_t step = 8) {
    for (uint32_t i = 0; i < count; ++i)
        word(walk, first + i * step);
}
// The table must be the array itself: the entry count comes from its size, which a pointer would
// not give.
#define WORDS(walk, base, table) words(walk, base, table, sizeof table / sizeof table[0])

// The walk of the save-state format, place by place. Where no accessor names a place, its
// block offset is written out.
static void walk_all(const Walk& walk) {
    for (uint32_t i = 0; i < OBJECT_COUNT; ++i) {
        uint32_t object = place(gmem_object(int(i)));
        uint32_t kind;
        // The kind is read from the image being walked, not from the live block: on a load the
        // copy's objects may differ in kind from the running game's, and the kind decides which
        // words are taken as pointers.
        memcpy(&kind, walk.image + object + offsetof(Object, routine), 4);
        WORDS(walk, object, OBJECT_WORDS);
        if (kind != OBJECT_AWARDS_KIND)
            WORDS(walk, object, OBJECT_KIND_WORDS);
        else
            WORDS(walk, object, OBJECT_AWARDS_WORDS);
    }
    run(walk, place(gmem_layer_objects()), 22); // free_first, free_last, first[10], last[10]
    for (uint32_t i = 0; i < SHOT_COUNT; ++i)
        WORDS(walk, place(gmem_shot(int(i))), FIGHTER_HEAD_WORDS);
    run(walk, place(gmem_shot_buckets()), 4);
    for (uint32_t i = 0; i < FIGHTER_COUNT; ++i) {
        WORDS(walk, place(gmem_fighter(int(i))), FIGHTER_HEAD_WORDS);
        WORDS(walk, place(gmem_fighter(int(i))), FIGHTER_TAIL_WORDS);
    }
    for (uint32_t i = 0; i < FIGHTER_COUNT; ++i)
        WORDS(walk, place(gmem_fighter_aux(int(i))), GRAPHICS_WORDS);
    run(walk, place(gmem_sprite3d_state()), DRAW_TABLE_ENTRIES);
    run(walk, place(gmem_effect_file_refs()), 10);
    run(walk, place(gmem_model_transform()), 2);
    run(walk, place(gmem_polygon_batch()), 3);
    uint32_t lines = place(gmem_texture_records()); // the text printer's lines
    word(walk, lines);
    word(walk, lines + 0x80);
    run(walk, lines + 0x148, 7, 0xC8);
    word(walk, place(gmem_strip_context_place())); // the sprite source
    WORDS(walk, place(gmem_matrix_stack()), MATRIX_STACK_WORDS);
    word(walk, place(gmem_print_target()));
    run(walk, 0x140690, 3); // the glyph cache's pointers
    word(walk, 0x150430);   // the texture list record
    uint32_t slots = place(gmem_sprite3d_slots());
    run(walk, slots, 4);
    run(walk, slots + 0x28, 4);
    // The last of these 47 words is at slots + 0x60 + 46 * 0x10 = slots + 0x340, just short of the
    // next run at 0x350.
    run(walk, slots + 0x60, 47, 0x10);
    run(walk, slots + 0x350, 5);
    // One word from each of 32 queue entries: the step is the size of a whole entry.
    run(walk, place(gmem_file_queue()) + offsetof(FileQueue, files) + offsetof(FileQueueFile, to), 32,
        sizeof(FileQueueFile));
    run(walk, place(gmem_match_entry_word()) + 8, 2); // the side pool's first and last free
    word(walk, 0x179F20);
    run(walk, 0x179FD8, 4);
    word(walk, place(gmem_mode_text_list()));
    uint32_t battle = place(gmem_battle());
    run(walk, battle + offsetof(Battle, last_hit), 2);
    for (uint32_t i = 0; i < 4; ++i) {
        // Both fields are walked as pointer words, whatever their names suggest.
        word(walk,
             battle + offsetof(Battle, element) + sizeof(BattleElement) * i + offsetof(BattleElement, timer));
        word(walk,
             battle + offsetof(Battle, element) + sizeof(BattleElement) * i + offsetof(BattleElement, count));
    }
    word(walk, battle + offsetof(Battle, script));
    run(walk, battle + offsetof(Battle, script_returns), 2);
    run(walk, place(gmem_score_rows()), 7);
    word(walk, place(gmem_object_link()) + 8);
    word(walk, place(gmem_display_list_head()));
    word(walk, 0x17A5E0);
    run(walk, place(gmem_sound_requests()), 8, 24);
    run(walk, 0x14334A8, 2); // the font work spot
}

void gmem_walk_host_pointers(GmemPointerVisit visit, void* context) {
    walk_all(Walk{gmem_base(), visit, context});
}

void state_walk_image_pointers(uint8_t* image, GmemPointerVisit visit, void* context) {
    walk_all(Walk{image, visit, context});
}

// ---------------------------------------------------------------- tags

// Where a live pointer may point: the block's records, or the constant image with its end.
static uint64_t tag_of(uint64_t pointer, int* ok) {
    uintptr_t block = uintptr_t(gmem_base()), image = uintptr_t(gmem_const_image());
    *ok = 1;
    // The lower bound is tested first because the subtraction is unsigned and would wrap for a
    // smaller pointer. A pointer to block + 0x140690 becomes 0x0100000000140690.
    if (pointer >= block && pointer - block < STATE_POINTER_BLOCK_END)
        return STATE_TAG_BLOCK | (pointer - block);
    // Here the end itself is accepted, so a pointer just past the image's last byte can be saved;
    // the block's bound above leaves its end out.
    if (pointer >= image && pointer - image <= GREF_CONST_IMAGE_SIZE)
        return STATE_TAG_IMAGE | (pointer - image);
    *ok = 0;
    return pointer;
}

uint64_t state_pointer_tag(uint64_t word) {
    if (word < STATE_POINTER_MIN) return word;
    int ok;
    return tag_of(word, &ok);
}

// What a counting walk gathers. image must be the base of the memory walked, since offset_in
// subtracts it; last keeps the latest word found, the one the log line names.
struct Count {
    uint8_t* image;
    int count;
    size_t last;
};

static size_t offset_in(const Count* count, const uint64_t* word) {
    return size_t(reinterpret_cast<const uint8_t*>(word) - count->image);
}

static void count_foreign(uint64_t* word, void* context) {
    Count* count = static_cast<Count*>(context);
    if (*word < STATE_POINTER_MIN) return;
    int ok;
    tag_of(*word, &ok);
    if (ok) return;
    ++count->count;
    count->last = offset_in(count, word);
}

static void tag_word(uint64_t* word, void*) {
    if (*word < STATE_POINTER_MIN) return;
    int ok;
    uint64_t tag = tag_of(*word, &ok);
    if (ok) *word = tag;
}

int gmem_tag_pointers(void) {
    // A first walk only counts, so a refusal comes before any word is changed. Tagging in the same
    // walk could stop with the live block half tagged.
    Count foreign = {gmem_base(), 0, 0};
    gmem_walk_host_pointers(count_foreign, &foreign);
    if (foreign.count) {
        log_line("save state: %d pointers point outside the game's memory and tables (one at its byte %zu)",
                 foreign.count, foreign.last);
        return 0;
    }
    gmem_walk_host_pointers(tag_word, nullptr);
    return 1;
}

// Untags into pointers of the live block and image; a word outside the accepted ranges stays.
static void untag_word(uint64_t* word, void* context) {
    if (*word < STATE_POINTER_MIN) return;
    // The top byte is the tag and the low 56 bits the offset: 0x0200000000000010 becomes the
    // constant image's base + 0x10. A pointer that was never tagged has neither tag in its top
    // byte and ends up counted below.
    uint64_t tag = *word & STATE_TAG_MASK, offset = *word & ~STATE_TAG_MASK;
    if (tag == STATE_TAG_BLOCK && offset < STATE_POINTER_BLOCK_END) {
        *word = uint64_t(uintptr_t(gmem_base())) + offset;
        return;
    }
    if (tag == STATE_TAG_IMAGE && offset <= GREF_CONST_IMAGE_SIZE) {
        *word = uint64_t(uintptr_t(gmem_const_image())) + offset;
        return;
    }
    Count* count = static_cast<Count*>(context);
    ++count->count;
    count->last = offset_in(count, word);
}

static int untag(uint8_t* image) {
    Count bad = {image, 0, 0};
    // A bad word does not stop the walk, so the good tags after it are still turned back. On
    // failure the image is therefore partly pointers; load_file then throws its copy away.
    state_walk_image_pointers(image, untag_word, &bad);
    if (bad.count) {
        log_line("save state: %d words are no identity (one at the game's memory's byte %zu)", bad.count,
                 bad.last);
        return 0;
    }
    return 1;
}

int gmem_untag_pointers(void) {
    return untag(gmem_base());
}

int state_untag_image(uint8_t* image) {
    return untag(image);
}
