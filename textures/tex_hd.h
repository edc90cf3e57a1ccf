#pragma once
// HD replacement pictures: what the loading splash asks of the preload.
#include <stdint.h>

// One step of the preload: done and total pictures; 1 while work remains. Main thread.
int tex_preload_step(int* done, int* total);

// ---- Reading and decoding the set's pictures (any thread unless said otherwise).
struct IWICImagingFactory;

// A new buffer holding the whole file or pack entry ("pack path::entry name"), or null; *size
// is 0 then. The caller frees it.
uint8_t* tex_read_file(const char* path, uint32_t* size);

// Decodes PNG, JPEG or any other format the imaging component reads into a new picture of
// 32-bit pixels (bytes R, G, B, A), 1 to 8192 pixels each way, or null. factory is the calling
// thread's own. The caller frees it.
uint32_t* tex_decode_picture(IWICImagingFactory* factory, const uint8_t* bytes, uint32_t size, int32_t* width,
                             int32_t* height);

// tex_read_file and tex_decode_picture with the main thread's imaging factory. Main thread.
uint32_t* tex_decode_file(const char* path, int32_t* width, int32_t* height);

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
