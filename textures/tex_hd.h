#pragma once
// HD replacement pictures: what the loading splash asks of the preload.

// One step of the preload: done and total pictures; 1 while work remains. Main thread.
int tex_preload_step(int* done, int* total);
