#pragma once
// HD replacement pictures: what the loading splash asks of the preload.
#include <stdint.h>

// One step of the preload: done and total pictures; 1 while work remains. Main thread.
int tex_preload_step(int* done, int* total);

// ---- The replacement set and its workers, as start-up and the frame loop use them.

// Reads the replacement set: the picture pack or PNG folder at folder (second: another
// folder, or null) with the texture names of names_file.
void tex_load_replacements(const char* folder, const char* second, const char* names_file);

// Starts the HD picture workers (once; the frame loop calls it when the replacements are on).
void tex_hd_pool_start(void);

// Between frames: uploads decoded pictures while budget_ms lasts, unless preload was chosen.
void tex_hd_upload_between_frames(double budget_ms);

// The kind of drive that holds the replacement set, for the menus, and the frame loop's
// choice of loading every picture onto the graphics card before the game starts, for the
// workers. Both set once by the frame loop's set-up.
enum { TEX_DRIVE_UNKNOWN, TEX_DRIVE_HDD, TEX_DRIVE_SSD, TEX_DRIVE_NVME };
extern int32_t tex_replacement_drive;
extern int32_t tex_preload_chosen;
