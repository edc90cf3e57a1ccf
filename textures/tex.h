#pragma once
// The replacement pictures, as the disc file service uses them. Main thread.

// Told the name of every disc file the game opens, so that its pictures are fetched ahead.
void tex_prefetch_for_file(const char* name);
