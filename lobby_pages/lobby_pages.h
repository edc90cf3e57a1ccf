#pragma once
// The online lobby pages: what start-up asks of them. Main thread.

// Tells want the name of every picture the lobby pages show, for the pages' picture reader.
void lobby_pages_pictures(void (*want)(const char* name));
