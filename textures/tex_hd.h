#pragma once
// HD replacement pictures: worker threads decode every entry of the replacement set
// (textures/tex_replace.h) into an HdPicture, a level chain in memory, which is put on the
// graphics card before the game starts (the preload, behind the loading splash) or a little
// between frames; tex_convert_upload borrows the finished textures. Opening a disc file moves
// its pictures to the front of the workers' queue.
//
// Threads: the main thread calls everything here; the workers (the number of processors
// minus one, 1 to 32, below normal) only fill HdPicture records. Uploads run on the main
// thread only.
#include "draw/tex_slots.h"
#include "textures/tex_replace.h"
#include <stddef.h>
#include <stdint.h>

// A decoded replacement picture; entries with identical pixels or the same file share one.
struct HdPicture {
    uint32_t* chain; // the level chain, freed once the picture is on the card
    size_t chain_bytes;
    uint32_t width, height;
    uint32_t transparency; // 1 when a pixel of the file has alpha below 255
    ConvertedSlot texture; // the picture's own texture once uploaded (width, height, levels)
    int32_t uploaded;      // 1 once an upload was tried
};

// Starts the workers (once; needs the renderer and replacement entries). With no thread
// made, the workers count as not running and conversions take the fallback.
void tex_hd_pool_start(void);
// 1 while the workers were started (some thread made).
int tex_hd_workers_running(void);
// The number of workers for a count of processors: processors - 1, at least 1, at most 32.
int32_t tex_hd_thread_count(uint32_t processors);
// Entries done so far (with or without a picture); entries sharing another's picture.
int32_t tex_hd_entries_done(void);
int32_t tex_hd_entries_sharing(void);

// The entry's picture, waiting for a worker or decoding it on this thread; null when its
// file could not be read or decoded. Main thread, only while the workers run.
HdPicture* tex_hd_get(int32_t entry);

// Puts up to n decoded pictures on the card; the number of entries that count as done (no
// picture, or its upload tried).
int32_t tex_hd_upload_some(int32_t n);

// Between frames: uploads while budget_ms lasts, unless preload was chosen, until every
// entry is up.
void tex_hd_upload_between_frames(double budget_ms);

// One step of the preload: done and total pictures; 1 while work remains; 0 at once without
// workers or without preload. Called by the loading splash until it gives 0.
int tex_preload_step(int* done, int* total);

// tex_prefetch_for_file (tex.h), told the name of every disc file the game opens, moves its
// pictures (source names that begin with the name's base, or for a base ending in "TEX" the
// base with "ETEX" in its place, followed by "_" or nothing) to the front of the queue.

// The bytes of the fallback's kept chains.
uint64_t tex_kept_total_bytes(void);

// One halving step of a level chain: max(1, w/2) x max(1, h/2), each pixel the alpha-weighted
// mean of four (the plain mean when all four are transparent), alpha the mean. New buffer.
uint32_t* tex_half_picture(const uint32_t* picture, uint32_t width, uint32_t height, uint32_t* out_width,
                           uint32_t* out_height);
// Reverses the order of the rows in place (decoded files hold their rows the other way up).
void tex_flip_rows(uint32_t* picture, uint32_t width, uint32_t height);

// The kind of drive that holds the replacement set, for the menus, and the frame loop's
// choice of loading every picture onto the graphics card before the game starts, for the
// workers. Both set once by the frame loop's set-up.
enum { TEX_DRIVE_UNKNOWN, TEX_DRIVE_HDD, TEX_DRIVE_SSD, TEX_DRIVE_NVME };
extern int32_t tex_replacement_drive;
extern int32_t tex_preload_chosen;

// Tests: at most this many worker threads are made (-1: as many as tex_hd_thread_count says;
// 0 forces the fallback without workers).
extern int32_t tex_hd_threads_allowed;
// Waits until every worker has ended, then forgets the workers, the pictures (freeing their
// chains, not their textures) and every entry's state (for tests).
void tex_hd_reset_for_tests(void);
