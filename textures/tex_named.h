#pragma once
// Named pictures of the program's pages: the names start-up asks for. Main thread.

// Adds a picture name for the pages' picture reader.
void tex_want_named_picture(const char* name);
// Starts the reader on the names given so far.
void tex_named_pictures_start(void);
