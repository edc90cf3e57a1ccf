#pragma once
// The one call the game's states make upward into the start-up's language handling.

// After a state was loaded: the fighters' names and the language textures of the language in
// force go back in place (a state keeps the language it was saved in). Main thread.
void app_reapply_language(void);
