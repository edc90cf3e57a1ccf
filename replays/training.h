#pragma once
// Training settings kept in vexa.ini: the two sides' dummy and player records ([training]
// dummy_* and player_* lines) and the dummy's reversals ([reversals]).
#include <stdio.h>

// Reads one [training] line; returns 1 when key was a dummy_ or player_ key, else 0.
int training_side_read(const char* key, const char* value);
// Writes the sixteen side lines.
void training_side_write(FILE* stream);
// Reads one [reversals] line (key: a fighter's three-letter code).
void training_reversals_read(const char* key, const char* value);
// Writes the [reversals] section.
void training_reversals_write(FILE* stream);
