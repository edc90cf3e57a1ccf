#pragma once
// Address masking for texts that leave the machine or land in logs.

// Rewrites a NUL-terminated text in place. An address may begin only where the character before
// it is not a digit, a hexadecimal letter, '.' or ':' (or at the start):
// - four groups of 1 to 3 digits joined by single dots, followed by neither a digit nor a dot,
//   become "x.x.x.x", except directly after "mode " (a display mode such as "mode 1.2.3.4");
// - otherwise a run of hexadecimal digits and colons of at least 6 characters with at least two
//   colons that holds "::", or has at least three colons and a hexadecimal letter, becomes "x:x".
// Everything else is kept. The text only shrinks. Safe on any thread (no shared state).
void report_mask_addresses(char* text);
