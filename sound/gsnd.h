#pragma once
// The game's sound interface, as the game's main loop uses it. Main thread (the game's fiber).

// One step of the music fade, once a frame.
void gsnd_music_fade_step(void);
