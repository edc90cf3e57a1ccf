#pragma once
// The host pointers inside GameMemory and their tags in save-state files.
//
// Records in the block hold native 64-bit pointers; a save-state file must not, since the
// block and the constant image lie elsewhere in the next process. Before the pages are
// written every pointer word is replaced by its tag, and afterwards put back:
//
//   (1 << 56) | block offset   a pointer into GameMemory, offset below STATE_POINTER_BLOCK_END
//   (2 << 56) | image offset   a pointer into the constant image, its end included
//
// Words below STATE_POINTER_MIN (0 included) are not pointers and are stored as they are.
// Untagging accepts exactly the ranges tagging makes, so a file cannot plant a pointer
// anywhere else. Main thread only, between frames.

#include <stddef.h>
#include <stdint.h>

enum : uint64_t {
    STATE_POINTER_MIN = 0x10000,
    STATE_POINTER_BLOCK_END = 0x1860048, // the end of the block's last record
    STATE_TAG_BLOCK = 1ull << 56,
    STATE_TAG_IMAGE = 2ull << 56,
    STATE_TAG_MASK = 0xFFull << 56,
};

// Told the address of one host-pointer word.
typedef void (*GmemPointerVisit)(uint64_t* word, void* context);

// Visits every 64-bit word of GameMemory that holds a host pointer, in a fixed order; which
// words of an Object are visited depends on its routine word. No word is visited twice.
void gmem_walk_host_pointers(GmemPointerVisit visit, void* context);

// The same walk over a copy of GameMemory at image (GMEM_COMMITTED bytes).
void state_walk_image_pointers(uint8_t* image, GmemPointerVisit visit, void* context);

// The tag a pointer word is saved as; a word below STATE_POINTER_MIN or outside both ranges
// comes back as it is.
uint64_t state_pointer_tag(uint64_t word);

// Replaces every pointer word by its tag. Refused (logged, nothing changed) when any word of
// STATE_POINTER_MIN or more points outside the block's records and the constant image.
int gmem_tag_pointers(void);

// Turns every tag back into a pointer. A word of STATE_POINTER_MIN or more that is no tag of
// an accepted range is left as it is, counted and logged; returns 0 when there was any.
int gmem_untag_pointers(void);

// Untags a copy of GameMemory at image into pointers of the live block (gmem_base), for a
// load that is put in place only once all of it checked. Returns 0 (logged) as above.
int state_untag_image(uint8_t* image);
